System.print((1/0) + 0.5)
System.print((Num.maxSafeInteger).floor)
System.print((((-255) ^ 31).clamp((-4294967295), 0.1).pow((([16, (-0.5), 2, 2.25, "3.5"] is List) ? (-2).clamp(0.3333333333333333, 1e-07) : 0.5))).toString)
System.print((String.fromCodePoint(128512).count.clamp(5, 2)).fraction)
System.print((0/0).isInteger)
System.print((Num.largest).floor)
System.print(((~16)))
System.print((1/3).round)
System.print((("aaa" + "abc").count).floor)
System.print((1.5e-7) + 0.5)
System.print((Num.smallest).isInteger)
System.print((0.0000001).round)
System.print(Num.fromString("\u00e9t\u00e9"))
System.print(Num.fromString("nan"))
System.print(Num.fromString("\u00e9t\u00e9"))
System.print(Num.fromString("ab"))
// expect: infinity
// expect: 9.007199254741e+15
// expect: 0.46415888336128
// expect: 0
// expect: false
// expect: 1.7976931348623e+308
// expect: 4294967279
// expect: 0
// expect: 6
// expect: 0.50000015
// expect: false
// expect: 0
// expect: null
// expect: nan
// expect: null
// expect: null
