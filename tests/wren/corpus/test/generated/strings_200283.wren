var s = "<%("na\u00efve")>".trim()
System.print(s.bytes.count)
System.print(s * 2)
System.print(s.trim())
System.print(s.skip(1).join(","))
System.print(s.split("a"))
System.print(s == "abc")
System.print(s.bytes.count)
s = "0x1f"
System.print(s.bytes.count)
System.print(s.toString)
System.print(s.toString)
System.print("a b %(s)")
// expect: 8
// expect: <naïve><naïve>
// expect: <naïve>
// expect: n,a,ï,v,e,>
// expect: [<n, ïve>]
// expect: false
// expect: 8
// expect: 4
// expect: 0x1f
// expect: 0x1f
// expect: a b 0x1f
