var s = (~(-(-1e-07))).toString
System.print(s.bytes.count)
System.print(s + "!")
System.print(s.map {|c| c + c }.join())
s = [100, 3.75, "line\nbreak", 255].join("")
System.print(s.trimEnd("c"))
s = ("line\nbreak" + "").count.toString
System.print(s.contains("l"))
s = "-7"
System.print(s == "abc")
s = "na\u00efve"
System.print(s.bytes.toList)
System.print(s.isEmpty)
System.print(s.bytes.count)
s = "hello"
System.print(s.startsWith("a"))
System.print("[%(s)!")
// expect: 10
// expect: 4294967295!
// expect: 44229944996677229955
// expect: 1003.75line
// expect: break255
// expect: false
// expect: false
// expect: [110, 97, 195, 175, 118, 101]
// expect: false
// expect: 6
// expect: false
// expect: [hello!
