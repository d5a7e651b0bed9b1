var s = "12"[1..-1]
System.print(s.endsWith("c"))
System.print(s.map {|c| c + c }.join())
System.print(s.isEmpty)
System.print(s + "!")
System.print(s.startsWith("a"))
s = "3.5"
System.print(s.map {|c| c + c }.join())
System.print(s.where {|c| c != "a" }.join())
System.print(s.bytes.toList)
System.print(s.take(2).join(","))
System.print(s.codePoints.toList)
System.print("[%(s)]")
// expect: false
// expect: 22
// expect: false
// expect: 2!
// expect: false
// expect: 33..55
// expect: 3.5
// expect: [51, 46, 53]
// expect: 3,.
// expect: [51, 46, 53]
// expect: [3.5]
