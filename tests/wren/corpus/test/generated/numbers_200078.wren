System.print((1.5e-7).sign)
System.print(((-0.3333333333333333)).round)
System.print((0.1 + 0.2).sign)
System.print(((-((1000000000000000.0 != (-0.1)) ? (5 << 1) : (-2.25)))).floor)
System.print(("tab\there".indexOf("caf\u00e9")) * 10)
System.print((2/3).abs)
System.print((((false && false) ? (~65535) : 0.5.atan((-0.1))).clamp(0.5, 0.3333333333333333)).sign)
System.print((1/0) * 10)
System.print(("12".indexOf("x,y,z")).truncate)
System.print((Num.pi).isInteger)
System.print((-12.25).abs)
System.print((1/3).toString)
System.print(Num.fromString("hello"))
System.print(Num.fromString("Hello World"))
System.print(Num.fromString("0x1f"))
System.print(Num.fromString("\u00e9t\u00e9"))
// expect: 1
// expect: -0
// expect: 1
// expect: -10
// expect: -10
// expect: 0.66666666666667
// expect: 1
// expect: infinity
// expect: -1
// expect: false
// expect: 12.25
// expect: 0.33333333333333
// expect: null
// expect: null
// expect: 31
// expect: null
