System.print((1e14) + 0.5)
System.print((0.5).fraction)
System.print((1/0).fraction)
System.print((2/3).fraction)
System.print((1/0).ceil)
System.print((0.000001) + 0.5)
System.print((0.000001))
System.print((1/0).toString)
System.print(((-((-2).clamp((-1.5), 1000) + 1000.sqrt))).truncate)
System.print((1e-07).sign)
System.print((0.000001).ceil)
System.print(((0.5.toString.endsWith("hello") ? (-3.75).atan((~1.5)) : ((16 ^ 16) / (-1)))).truncate)
System.print(Num.fromString("1e3"))
System.print(Num.fromString("a"))
System.print(Num.fromString(""))
System.print(Num.fromString("a-b-c"))
// expect: 1e+14
// expect: 0.5
// expect: 0
// expect: 0.66666666666667
// expect: infinity
// expect: 0.500001
// expect: 1e-06
// expect: infinity
// expect: -30
// expect: 1
// expect: 1
// expect: -0
// expect: 1000
// expect: null
// expect: null
// expect: null
