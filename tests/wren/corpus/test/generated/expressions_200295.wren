System.print(((-1.max(1000000000000000.0)) << 16))
System.print(0.1)
System.print((-1000))
System.print(4294967296)
System.print((1e-07.max((-1e-07)) / "12".indexOf("line\nbreak")).clamp((-3), 1000))
System.print(10.abs)
System.print((("caf\u00e9" * 1).replace(" ", "line\nbreak") == String.fromCodePoint(65)))
System.print(true)
System.print(("Hello World" == "3.5"[1]))
System.print(false)
System.print("  pad  "[0..1])
System.print("tab\there".replace("l", "12"))
System.print((("  pad  " * 0) + ("1e3" + "x,y,z".trimStart())))
System.print("  pad  ".split("a").join("|"))
System.print([])
System.print([2, (-4294967295), "1e3"])
System.print("snow\u2603man".split(",").join("|").codePoints.toList[1..-1])
// expect: 2147483648
// expect: 0.1
// expect: -1000
// expect: 4294967296
// expect: -1e-07
// expect: 10
// expect: false
// expect: true
// expect: false
// expect: false
// expect:   
// expect: tab	here
// expect: 1e3x,y,z
// expect:   p|d  
// expect: []
// expect: [2, -4294967295, 1e3]
// expect: [110, 111, 119, 9731, 109, 97, 110]
