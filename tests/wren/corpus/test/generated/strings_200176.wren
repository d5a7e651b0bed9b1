var s = "caf\u00e9"
System.print(s.codePoints.toList)
System.print(s == "abc")
System.print(s.map {|c| c + c }.join())
System.print(s.toString)
System.print(s.startsWith("a"))
System.print(s.startsWith("a"))
System.print(s.count)
System.print(s.split("a"))
System.print(s.endsWith("c"))
System.print(s.count)
System.print("a b %(s)!")
// expect: [99, 97, 102, 233]
// expect: false
// expect: ccaafféé
// expect: café
// expect: false
// expect: false
// expect: 4
// expect: [c, fé]
// expect: false
// expect: 4
// expect: a b café!
