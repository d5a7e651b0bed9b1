var s = "-7"[1..-1]
System.print(s.trim())
s = "-7"
System.print(s.bytes.toList)
System.print(s + "!")
s = "<%([31, 1000, "  pad  ", 31, "na\u00efve"])>"
System.print(s.isEmpty)
System.print(s.take(2).join(","))
System.print(s.contains("l"))
s = ([0, 0.5, 5, 4294967295] * 0).join(",").replace("a", "abc")
System.print(s.count)
System.print(s.indexOf("b", 0)) // expect runtime error: Start out of bounds.
System.print(s.indexOf("a"))
System.print(s.skip(1).join(","))
s = 123.456.toString.replace(",", "\u00e9t\u00e9")
System.print("%(s)!")
// expect: 7
// expect: [45, 55]
// expect: -7!
// expect: false
// expect: <,[
// expect: false
// expect: 0
