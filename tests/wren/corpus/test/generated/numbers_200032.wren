System.print(((~(0.3333333333333333.log2 * (-1e+21)))).sign)
System.print((1000000000000000.0) + 0.5)
System.print((0).toString)
System.print((0).toString)
System.print(((-3.75)) * 10)
System.print(((-0.5)).isInteger)
System.print(("wren".indexOf("wren").clamp(2147483647, 0.5)).round)
System.print((1/3).floor)
System.print((Num.tau).abs)
System.print((0).sign)
System.print((7).floor)
System.print(((-2.25)).toString)
System.print(Num.fromString("tab\there"))
System.print(Num.fromString("12"))
System.print(Num.fromString("aaa"))
System.print(Num.fromString(""))
// expect: 1
// expect: 1e+15
// expect: 0
// expect: 0
// expect: -37.5
// expect: false
// expect: 2147483647
// expect: 0
// expect: 6.2831853071796
// expect: 0
// expect: 7
// expect: -2.25
// expect: null
// expect: 12
// expect: null
// expect: null
