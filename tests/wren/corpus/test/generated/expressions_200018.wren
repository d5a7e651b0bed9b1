System.print(16)
System.print(3)
System.print((-31))
System.print((5.abs.round & 4294967295))
System.print("".count)
System.print("0x1f".indexOf("wren"))
System.print((([] * 2) + [(-1000000000000000.0), "3.5", 1.5]).contains(65535))
System.print((("-7"[1..-1] + ("aaa" * 3)) == "nan"[-1]))
System.print(true)
System.print(true)
System.print("3.5".replace(" ", "1e3"))
System.print(3.pow((-2)).toString.replace("a", "0x1f"))
System.print(("  pad  "[1] + "nan".replace("a", "nan")))
System.print(("ab" + "wren"))
System.print([(-1000000000000000.0), 10])
System.print(("-7".split(" ").join("|") + "nan").bytes.toList)
System.print(["line\nbreak", "Hello World"])
// expect: 16
// expect: 3
// expect: -31
// expect: 5
// expect: 0
// expect: -1
// expect: false
// expect: false
// expect: true
// expect: true
// expect: 3.5
// expect: 0.11111111111111
// expect:  nnann
// expect: abwren
// expect: [-1e+15, 10]
// expect: [45, 55, 110, 97, 110]
// expect: [line
// expect: break, Hello World]
