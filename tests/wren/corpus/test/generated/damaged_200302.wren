var s = "snow\u2603man"
System.print(s.trim())
s = "<%(("-7" * 2))>"
System.print(s.bytes.toList)
System.print(s.where {|c| c != "a" }.join())
s = 0.toString
System.print(s == "abc")
System.print(s.replace("a", "A"))
System.print(s.count)
s = "3.5"
System.print(s.where {|c| c != "a" }.join())
System.print(s.indexOf("a"))
s = String.fromCodePoint(233)
System.print(s.indexOf("a"))
System.print(s.indexOf("b", 0))
Sstem.print("[%(s)]")
// expect error line 16
