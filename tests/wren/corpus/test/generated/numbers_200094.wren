System.print(("1e3".indexOf("").pow((false ? 0.5 : 2147483647).clamp(1000000000000000.0, 3))).sign)
System.print((1/3).round)
System.print((Num.pi).round)
System.print((String.fromCodePoint(97).count).round)
System.print((Num.minSafeInteger).abs)
System.print(((-1e-07)) * 10)
System.print((1e300 * 1e10).truncate)
System.print(((true ? (0.3333333333333333 << "0x1f".count) : 7)) * 10)
System.print(((-31)))
System.print((1e14).fraction)
System.print((10) + 0.5)
System.print((((~(-255).min(65535)) ^ (!true ? 3.75.clamp((-123.456), (-1e-07)) : (-2)))))
System.print(Num.fromString("-7"))
System.print(Num.fromString("-7"))
System.print(Num.fromString("3.5"))
System.print(Num.fromString("line\nbreak"))
// expect: 0
// expect: 0
// expect: 3
// expect: 1
// expect: 9.007199254741e+15
// expect: -1e-06
// expect: infinity
// expect: 0
// expect: -31
// expect: 0
// expect: 10.5
// expect: 4294967040
// expect: -7
// expect: -7
// expect: 3.5
// expect: null
