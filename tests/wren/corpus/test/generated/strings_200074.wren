var s = "a"
System.print(s.bytes.toList)
s = " 42 "
System.print(s.replace("a", "A"))
System.print(s.count)
System.print(s.contains("l"))
System.print(s.trim())
s = ""
System.print(s.where {|c| c != "a" }.join())
s = ("na\u00efve" + "x,y,z")
System.print(s.indexOf("a"))
System.print(s.replace("a", "A"))
System.print(s + "!")
s = "abc"
System.print(s.map {|c| c + c }.join())
System.print("%(s)")
// expect: [97]
// expect:  42 
// expect: 4
// expect: false
// expect: 42
// expect: 
// expect: 1
// expect: nAïvex,y,z
// expect: naïvex,y,z!
// expect: aabbcc
// expect: abc
