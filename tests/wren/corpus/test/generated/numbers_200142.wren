System.print((1.5e-7))
System.print(((![100, (-3)].contains((-2)) ? (~(-123.456)) : (5 ^ 0.3333333333333333))).sign)
System.print((-12.25))
System.print((0.000001) + 0.5)
System.print(((-255)))
System.print((-0).fraction)
System.print((Num.tau) + 0.5)
System.print((Num.largest) + 0.5)
System.print(((~(16 / (-1)))).round)
System.print((16).round)
System.print((1/3).fraction)
System.print((255.5).floor)
System.print(Num.fromString("\u00e9t\u00e9"))
System.print(Num.fromString("nan"))
System.print(Num.fromString("abc"))
System.print(Num.fromString("hello"))
// expect: 1.5e-07
// expect: 1
// expect: -12.25
// expect: 0.500001
// expect: -255
// expect: -0
// expect: 6.7831853071796
// expect: 1.7976931348623e+308
// expect: 15
// expect: 16
// expect: 0.33333333333333
// expect: 255
// expect: null
// expect: nan
// expect: null
// expect: null
