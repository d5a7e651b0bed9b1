var s = "a"[0..1] // expect runtime error: Range end out of bounds.
System.print(s.indexOf("a"))
System.print(s.codePoints.toList)
System.print(s.indexOf("a"))
System.print(s.isEmpty)
s = "<%("aaa".split(",").join("|").codePoints.toList)>"
System.print(s.bytes.toList)
System.print(s * 2)
System.print(s + "!")
System.print(s * 2)
s = "\u00e9t\u00e9"
System.print(s.indexOf("b", 0))
s = "<%("x,y,z".replace("a", "\u00e9t\u00e9").endsWith("  pad  "))>"
System.print(s.bytes.toList)
s = "\u00e9t\u00e9"
System.print("%(s)!")
