var s = ("\u00e9t\u00e9" * 2).replace(" ", "caf\u00e9").replace("l", "-7")
System.print(s.indexOf("b", 0))
s = ""
System.print(s.replace("a", "A"))
System.print(s.bytes.toList)
s = "\u00e9t\u00e9"
System.print(s.isEmpty)
System.print(s.isEmpty)
s = "<%("abc".replace("a", "caf\u00e9").count)>"
System.print(s.trim())
s = String.fromCodePoint(0x10ffff)
System.print(s.startsWith("a"))
System.print(s.isEmpty)
s = "  pad  "
System.print(s + "!")
System.print(s.endsWith("c"))
s = "<%(true)>"
System.print("%(s)!")
// expect: -1
// expect: 
// expect: []
// expect: false
// expect: false
// expect: <6>
// expect: false
// expect: false
// expect:   pad  !
// expect: false
// expect: <true>!
