System.print(0)
System.print((-10))
System.print((-4294967296))
System.print((false ? (-100).clamp(1e-07, 3) : (-1e+21)))
System.print(((~(-4294967295)) % "aaa".indexOf("aaa")))
System.print("x,y,z".indexOf(""))
System.print(true)
System.print(((-2147483647) == "hello"[0].count))
System.print((-16).isInteger)
System.print(String.fromCodePoint(0x10ffff).endsWith("caf\u00e9"))
System.print("12".split(",").join("|"))
System.print("nan")
System.print(String.fromCodePoint(65))
System.print("caf\u00e9")
System.print(["na\u00efve", (-10)])
System.print("nan".bytes.toList[0..-1][1..-1])
System.print([3.75, "line\nbreak"][1..-1])
// expect: 0
// expect: -10
// expect: -4294967296
// expect: -1e+21
// expect: nan
// expect: 0
// expect: true
// expect: false
// expect: true
// expect: false
// expect: 12
// expect: nan
// expect: A
// expect: café
// expect: [naïve, -10]
// expect: [97, 110]
// expect: [line
// expect: break]
