System.print((0.1 + 0.2).abs)
System.print((123456789012345678).ceil)
System.print(("nan".trim().count).abs)
System.print((4294967295).truncate)
System.print(((-((-1000) & (false ? (-1e-07) : 1.5)))).toString)
System.print((1/0).abs)
System.print(((((false is Num) ? (-7).atan(31) : (-2147483647).atan((-7))) ^ (~0.5.ceil))) + 0.5)
System.print(("0x1f".indexOf("nan").clamp((-100), (-3))).floor)
System.print((1e15).toString)
System.print((Num.maxSafeInteger).abs)
System.print((Num.smallest).fraction)
System.print((0.000001).abs)
System.print(Num.fromString("  pad  "))
System.print(Num.fromString("0x1f"))
System.print(Num.fromString("wren"))
System.print(Num.fromString("-7"))
// expect: 0.3
// expect: 1.2345678901235e+17
// expect: 3
// expect: 4294967295
// expect: -0
// expect: infinity
// expect: 1.5
// expect: -3
// expect: 1e+15
// expect: 9.007199254741e+15
// expect: 2.2250738585072e-308
// expect: 1e-06
// expect: null
// expect: 31
// expect: null
// expect: -7
