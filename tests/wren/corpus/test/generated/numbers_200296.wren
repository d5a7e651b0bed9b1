System.print((0.000001).fraction)
System.print((1/3).toString)
System.print((((0.3333333333333333 + 10) ^ (-(0 & 1000)))))
System.print(((-255)).isInteger)
System.print((0.5).truncate)
System.print((Num.smallest).toString)
System.print((255.5).sign)
System.print((1/3).ceil)
System.print((-1/0) + 0.5)
System.print((0/0) * 10)
System.print((2/3).truncate)
System.print((0.1).truncate)
System.print(Num.fromString("tab\there"))
System.print(Num.fromString("  pad  "))
System.print(Num.fromString("na\u00efve"))
System.print(Num.fromString(""))
// expect: 1e-06
// expect: 0.33333333333333
// expect: 10
// expect: true
// expect: 0
// expect: 2.2250738585072e-308
// expect: 1
// expect: 1
// expect: -infinity
// expect: nan
// expect: 0
// expect: 0
// expect: null
// expect: null
// expect: null
// expect: null
