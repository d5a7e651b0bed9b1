var s = ("<%("abc".replace(" ", "wren"))>" + "<%(" 42 ")>")
System.print(s == "abc")
s = "ab"
System.print(s.toString)
System.print(s.where {|c| c != "a" }.join())
s = [(-1.5), "3.5"].where {|x| x is Num && x > 2 }.toList.where {|x| x is Num && x > (-1) }.toList.join(" - ")
System.print(s + "!")
s = "-7"
System.print(s.count)
System.print(s.contains("l"))
s = "1e3"
System.print(s.replace("a", "A"))
s = "snow\u2603man"
System.print(s.map {|c| c + c }.join())
s = "hello"
System.print(s.indexOf("a"))
System.print(s.startsWith("a"))
System.print("[%(s)]")
// expect: false
// expect: ab
// expect: b
// expect: !
// expect: 2
// expect: false
// expect: 1e3
// expect: ssnnooww☃☃mmaann
// expect: -1
// expect: false
// expect: [hello]
