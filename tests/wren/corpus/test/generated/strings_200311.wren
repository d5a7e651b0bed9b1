var s = "x,y,z"
System.print(s.replace("a", "A"))
System.print(s.indexOf("b", 0))
s = "abc"
System.print(s == "abc")
System.print(s.take(2).join(","))
System.print(s.endsWith("c"))
System.print(s.take(2).join(","))
System.print(s.trim())
s = ("<%(false)>" * 0)
System.print(s.codePoints.toList)
System.print(s.skip(1).join(","))
System.print(s * 2)
System.print("a b %(s)!")
// expect: x,y,z
// expect: -1
// expect: true
// expect: a,b
// expect: true
// expect: a,b
// expect: abc
// expect: []
// expect: 
// expect: 
// expect: a b !
