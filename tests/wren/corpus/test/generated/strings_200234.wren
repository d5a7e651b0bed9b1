var s = "3.5"
System.print(s.bytes.toList)
System.print(s.bytes.toList)
System.print(s + "!")
System.print(s.isEmpty)
s = ((0...4).map {|x| x * 5 }.toList.join(" - ") + "1e3")
System.print(s.bytes.toList)
s = ((-10) * (2 - 1)).toString
System.print(s.split("a"))
System.print(s + "!")
System.print(s.take(2).join(","))
s = " 42 "
System.print(s.startsWith("a"))
System.print(s.trimEnd("c"))
System.print("%(s)")
// expect: [51, 46, 53]
// expect: [51, 46, 53]
// expect: 3.5!
// expect: false
// expect: [48, 32, 45, 32, 53, 32, 45, 32, 49, 48, 32, 45, 32, 49, 53, 49, 101, 51]
// expect: [-10]
// expect: -10!
// expect: -,1
// expect: false
// expect:  42 
// expect:  42 
