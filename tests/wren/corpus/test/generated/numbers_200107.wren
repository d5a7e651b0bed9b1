System.print(("x,y,z".indexOf("abc").clamp(100, 1.5)).fraction)
System.print((("wren".split("a").join("|").endsWith("12") ? 16 : 65535)).abs)
System.print((Num.minSafeInteger).ceil)
System.print((100).round)
System.print(((true ? (-31) : (-(-100)))))
System.print((100000000000000).ceil)
System.print(("1e3".indexOf("ab")).floor)
System.print(((((1e+21 != 1) ? "".indexOf("Hello World") : "3.5".count) * 5.atan((true ? (-4294967296) : 0.3333333333333333)))).round)
System.print((2).fraction)
System.print((1e300 * 1e10).floor)
System.print(((100.toString * 3).count).ceil)
System.print((("x,y,z".contains("ab") ? (~2) : 0)))
System.print(Num.fromString("\u00e9t\u00e9"))
System.print(Num.fromString("3.5"))
System.print(Num.fromString("3.5"))
System.print(Num.fromString("0x1f"))
// expect: 0
// expect: 65535
// expect: -9.007199254741e+15
// expect: 100
// expect: -31
// expect: 1e+14
// expect: -1
// expect: -3
// expect: 0
// expect: infinity
// expect: 9
// expect: 0
// expect: null
// expect: 3.5
// expect: 3.5
// expect: 31
