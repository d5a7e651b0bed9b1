var s = "<%(("tab\there".trimEnd() == [(-3), 0, (-1000000000000000.0)].join(",")))>"
System.print(s.skip(1).join(","))
System.print(s * 2)
System.print(s.map {|c| c + c }.join())
System.print(s.indexOf("b", 0))
s = String.fromCodePoint(65)
System.print(s.contains("l"))
System.print(s + "!")
s = String.fromCodePoint(97)
System.print(s.isEmpty)
System.print(s.bytes.count)
s = "<%(2)>"
System.print(s.skip(1).join(","))
System.print(s.replace("a", "A"))
System.print("[%(s)!")
// expect: f,a,l,s,e,>
// expect: <false><false>
// expect: <<ffaallssee>>
// expect: -1
// expect: false
// expect: A!
// expect: false
// expect: 1
// expect: 2,>
// expect: <2>
// expect: [<2>!
