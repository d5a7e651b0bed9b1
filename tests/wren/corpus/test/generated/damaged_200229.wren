var s = "<%((("\u00e9t\u00e9" + "tab\there") == "1e3"))>"
System.rint(s.startsWith("a")) // expect runtime error: System metaclass does not implement 'rint(_)'.
System.print(s.skip(1).join(","))
s = "<%(("3.5".bytes.toList * 1))>"
System.print(s.contains("l"))
s = "x,y,z"[0..1]
System.print(s.count)
System.print(s.where {|c| c != "a" }.join())
System.print(s.count)
System.print(s.codePoints.toList)
System.print(s.isEmpty)
System.print(s.map {|c| c + c }.join())
s = "x,y,z"
System.print(s.trim())
System.print("[%(s)!")
