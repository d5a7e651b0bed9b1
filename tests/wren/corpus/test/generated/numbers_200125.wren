System.print((0).ceil)
System.print(((-16).clamp((-2), 1.5)).round)
System.print(((~(!true ? (~(-0.1)) : 1000000000000000.0.max(0.3333333333333333)))) + 0.5)
System.print((0.1 + 0.2).sign)
System.print((0) + 0.5)
System.print((0.000001) + 0.5)
System.print((255).abs)
System.print((65535).truncate)
System.print(((-123.456)) * 10)
System.print((-12.25).abs)
System.print(((true ? (-2) : 1000000000000000.0)).sign)
System.print((1e-07).toString)
System.print(Num.fromString("abc"))
System.print(Num.fromString("a-b-c"))
System.print(Num.fromString("12"))
System.print(Num.fromString("\u00e9t\u00e9"))
// expect: 0
// expect: -2
// expect: 1530494975.5
// expect: 1
// expect: 0.5
// expect: 0.500001
// expect: 255
// expect: 65535
// expect: -1234.56
// expect: 12.25
// expect: -1
// expect: 1e-07
// expect: null
// expect: null
// expect: 12
// expect: null
