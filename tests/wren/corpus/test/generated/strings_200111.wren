var s = "1e3".trimStart()
System.print(s.codePoints.toList)
System.print(s.startsWith("a"))
s = "<%(("" + "-7"))>"
System.print(s.indexOf("b", 0))
System.print(s.trimEnd("c"))
System.print(s.trimEnd("c"))
System.print(s.indexOf("b", 0))
s = "Hello World"
System.print(s.skip(1).join(","))
System.print(s == "abc")
System.print(s.replace("a", "A"))
System.print(s.codePoints.toList)
System.print("%(s)")
// expect: [49, 101, 51]
// expect: false
// expect: -1
// expect: <-7>
// expect: <-7>
// expect: -1
// expect: e,l,l,o, ,W,o,r,l,d
// expect: false
// expect: Hello World
// expect: [72, 101, 108, 108, 111, 32, 87, 111, 114, 108, 100]
// expect: Hello World
