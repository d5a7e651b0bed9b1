var s = "hello"
System.print(s.indexOf("a"))
s = "abc"[0]
System.print(s.count)
s = "\u00e9t\u00e9"
System.print(s.toString)
s = "ab"
System.print(s.trimEnd("c"))
System.print(s.split("a"))
s = ("12"[0] * 0)
System.print(s == "abc")
System.print(s.indexOf("b", 0)) // expect runtime error: Start out of bounds.
System.print(s.count)
s = "12"
System.print(s.where {|c| c != "a" }.join())
System.print(s.where {|c| c != "a" }.join())
System.print("%(s)]")
// expect: -1
// expect: 1
// expect: été
// expect: ab
// expect: [, b]
// expect: false
