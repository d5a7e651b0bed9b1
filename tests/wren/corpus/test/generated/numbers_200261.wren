System.print((-1/0).sign)
System.print((Num.largest).round)
System.print((Num.pi).abs)
System.print((Num.maxSafeInteger).fraction)
System.print(("snow\u2603man".indexOf("a").floor).ceil)
System.print((1/0).floor)
System.print((255).ceil)
System.print((((-7) * (-100).sign)).truncate)
System.print(((-(~1e+21)).pow(1.5.truncate)) + 0.5)
System.print((1e14).round)
System.print((Num.maxSafeInteger).isInteger)
System.print(((~(true ? (100 * (-4294967296)) : 3))).fraction)
System.print(Num.fromString("1e3"))
System.print(Num.fromString("1e3"))
System.print(Num.fromString("Hello World"))
System.print(Num.fromString("0x1f"))
// expect: -1
// expect: 1.7976931348623e+308
// expect: 3.1415926535898
// expect: 0
// expect: 8
// expect: infinity
// expect: 255
// expect: 7
// expect: -4294967294.5
// expect: 1e+14
// expect: true
// expect: 0
// expect: 1000
// expect: 1000
// expect: null
// expect: 31
