System.print(((-0)).isInteger)
System.print((123456789012345678).isInteger)
System.print(((-("  pad  ".count << (false ? 1e+21 : 100)))).round)
System.print((1e300 * 1e10).abs)
System.print((Num.pi).abs)
System.print((Num.maxSafeInteger) + 0.5)
System.print(((2.25 / 2.25)))
System.print((100000000000000).abs)
System.print((100000000000000) + 0.5)
System.print(((-4294967296)).toString)
System.print((1e300 * 1e10).ceil)
System.print((1/0).fraction)
System.print(Num.fromString("tab\there"))
System.print(Num.fromString("wren"))
System.print(Num.fromString("ab"))
System.print(Num.fromString("12"))
// expect: true
// expect: true
// expect: -0
// expect: infinity
// expect: 3.1415926535898
// expect: 9.007199254741e+15
// expect: 1
// expect: 1e+14
// expect: 1e+14
// expect: -4294967296
// expect: infinity
// expect: 0
// expect: null
// expect: null
// expect: null
// expect: 12
