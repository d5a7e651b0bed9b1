var s = (2147483647.toString * 0)
System.print(s.bytes.toList)
s = "12".trimEnd().replace(" ", "caf\u00e9")
System.print(s * 2)
System.print(s == "abc")
System.print(s.trimEnd("c"))
System.print(s.where {|c| c != "a" }.join())
System.print(s == "abc")
s = "<%("-7")>".split(" ").join("|").replace(",", "hello")
System.print(s.bytes.count)
System.print(s.isEmpty)
s = String.fromCodePoint(0x10ffff)
System.print(s.endsWith("c"))
s = ""
System.print(s.count)
System.print("a b %(s)]")
// expect: []
// expect: 1212
// expect: false
// expect: 12
// expect: 12
// expect: false
// expect: 4
// expect: false
// expect: false
// expect: 0
// expect: a b ]
