System.print((2147483647).round)
System.print((100000000000000))
System.print(("snow\u2603man".indexOf("hello").sign) * 10)
System.print((Num.minSafeInteger).abs)
System.print(((true ? (~(-3.75)) : 65535).min((-31))).toString)
System.print((1e15) * 10)
System.print((Num.largest).round)
System.print((1e15).isInteger)
System.print(((~((~(-1000)) * 123.456))).ceil)
System.print((-1/0))
System.print(("-7".indexOf("abc")).sign)
System.print((1e15).toString)
System.print(Num.fromString(""))
System.print(Num.fromString("3.5"))
System.print(Num.fromString("  pad  "))
System.print(Num.fromString("a-b-c"))
// expect: 2147483647
// expect: 1e+14
// expect: -10
// expect: 9.007199254741e+15
// expect: -31
// expect: 1e+16
// expect: 1.7976931348623e+308
// expect: true
// expect: 4294843963
// expect: -infinity
// expect: -1
// expect: 1e+15
// expect: null
// expect: 3.5
// expect: null
// expect: null
