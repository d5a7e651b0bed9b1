System.print((["aaa"].join(",").count).fraction)
System.print((31.truncate) + 0.5)
System.print((1/0).truncate)
System.print((16))
System.print((1e14).floor)
System.print(((-"a".indexOf("0x1f"))).fraction)
System.print((Num.largest).floor)
System.print((Num.minSafeInteger).ceil)
System.print((1/0).floor)
System.print((2/3).isInteger)
System.print((7).toString)
System.print((-12.25).ceil)
System.print(Num.fromString("Hello World"))
System.print(Num.fromString("12"))
System.print(Num.fromString(""))
System.print(Num.fromString("\u00e9t\u00e9"))
// expect: 0
// expect: 31.5
// expect: infinity
// expect: 16
// expect: 1e+14
// expect: 0
// expect: 1.7976931348623e+308
// expect: -9.007199254741e+15
// expect: infinity
// expect: false
// expect: 7
// expect: -12
// expect: null
// expect: 12
// expect: null
// expect: null
