System.print((1e15).abs)
System.print(((-10).pow((-65535).min((-1000000000000000.0))).sin).abs)
System.print((Num.largest).floor)
System.print(((false ? 5 : 2147483647).round.atan).abs)
System.print((Num.maxSafeInteger).fraction)
System.print((16) + 0.5)
System.print(((~(7 | (false ? 5 : (-123.456))))).ceil)
System.print(((~((-(-1e-07)) * (~2147483647)))) + 0.5)
System.print(("aaa".indexOf(" 42 ")).truncate)
System.print((((~123.456) | "  pad  ".indexOf("a-b-c"))).sign)
System.print(((0.5 + 2.25.exp)).isInteger)
System.print(((-5)).truncate)
System.print(Num.fromString("snow\u2603man"))
System.print(Num.fromString("aaa"))
System.print(Num.fromString("1e3"))
System.print(Num.fromString("abc"))
// expect: 1e+15
// expect: 0
// expect: 1.7976931348623e+308
// expect: 1.5707963263292
// expect: 0
// expect: 16.5
// expect: 120
// expect: 4294967081.5
// expect: -1
// expect: 1
// expect: false
// expect: -5
// expect: null
// expect: null
// expect: 1000
// expect: null
