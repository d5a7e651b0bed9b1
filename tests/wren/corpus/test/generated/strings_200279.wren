var s = "0x1f".split("a").join("|")
System.print(s * 2)
System.print(s + "!")
s = "1e3"
System.print(s.trimEnd("c"))
System.print(s.trimEnd("c"))
System.print(s.toString)
s = "a-b-c"
System.print(s.replace("a", "A"))
s = "hello".split("ab").join("|")
System.print(s == "abc")
System.print(s.indexOf("a"))
System.print(s.trimEnd("c"))
s = "3.5".trimEnd().bytes.toList.join("")
System.print(s.indexOf("b", 0))
System.print("%(s)!")
// expect: 0x1f0x1f
// expect: 0x1f!
// expect: 1e3
// expect: 1e3
// expect: 1e3
// expect: A-b-c
// expect: false
// expect: -1
// expect: hello
// expect: -1
// expect: 514653!
