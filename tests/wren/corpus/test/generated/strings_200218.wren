var s = "aaa"
System.print(s + "!")
System.print(s.skip(1).join(","))
s = "<%(1..3)>"
System.print(s.indexOf("b", 0))
System.print(s.skip(1).join(","))
s = "abc"
System.print(s == "abc")
System.print(s.trim())
System.print(s.take(2).join(","))
System.print(s.trim())
s = "<%("hello".split("a").join("|"))>".replace(" ", "line\nbreak")
System.print(s.replace("a", "A"))
System.print(s + "!")
System.print("[%(s)!")
// expect: aaa!
// expect: a,a
// expect: -1
// expect: 1,.,.,3,>
// expect: true
// expect: abc
// expect: a,b
// expect: abc
// expect: <hello>
// expect: <hello>!
// expect: [<hello>!
