System.print((16) + 0.5)
System.print(((-31)) + 0.5)
System.print((Num.maxSafeInteger).floor)
System.print(((true ? (~(-4294967296).exp) : (~"abc".indexOf("1e3")))).isInteger)
System.print((Num.minSafeInteger).round)
System.print((1e15).ceil)
System.print(("line\nbreak".count.ceil.exp))
System.print((-1/0).ceil)
System.print(("snow\u2603man".indexOf("abc")).fraction)
System.print(((~(-0)).exp).round)
System.print((1/3).toString)
System.print((1.5e-7).truncate)
System.print(Num.fromString("x,y,z"))
System.print(Num.fromString("3.5"))
System.print(Num.fromString("x,y,z"))
System.print(Num.fromString("aaa"))
// expect: 16.5
// expect: -30.5
// expect: 9.007199254741e+15
// expect: true
// expect: -9.007199254741e+15
// expect: 1e+15
// expect: 22026.465794807
// expect: -infinity
// expect: -0
// expect: infinity
// expect: 0.33333333333333
// expect: 0
// expect: null
// expect: 3.5
// expect: null
// expect: null
