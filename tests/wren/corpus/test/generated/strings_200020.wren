var s = "Hello World"
System.print(s.indexOf("b", 0))
System.print(s.where {|c| c != "a" }.join())
System.print(s.bytes.toList)
System.print(s + "!")
System.print(s.indexOf("b", 0))
System.print(s.toString)
System.print(s.indexOf("b", 0))
s = " 42 "
System.print(s.count)
s = "a-b-c"
System.print(s.endsWith("c"))
System.print(s.skip(1).join(","))
System.print("[%(s)]")
// expect: -1
// expect: Hello World
// expect: [72, 101, 108, 108, 111, 32, 87, 111, 114, 108, 100]
// expect: Hello World!
// expect: -1
// expect: Hello World
// expect: -1
// expect: 4
// expect: true
// expect: -,b,-,c
// expect: [a-b-c]
