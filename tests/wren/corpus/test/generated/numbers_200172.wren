System.print(((-0.floor)))
System.print((Num.tau).ceil)
System.print((-1/0).abs)
System.print(((~0)).round)
System.print((1.5e-7).fraction)
System.print(("line\nbreak"[-1].count).toString)
System.print((1/0).fraction)
System.print(("line\nbreak".count.clamp((-1e-07), (-1.5))).truncate)
System.print((7).ceil)
System.print((0.1).ceil)
System.print((Num.largest) + 0.5)
System.print(((((-100) >> (-65535)) << (-4294967296))))
System.print(Num.fromString("a"))
System.print(Num.fromString("hello"))
System.print(Num.fromString("12"))
System.print(Num.fromString("x,y,z"))
// expect: -0
// expect: 7
// expect: infinity
// expect: 4294967295
// expect: 1.5e-07
// expect: 1
// expect: 0
// expect: -1
// expect: 7
// expect: 1
// expect: 1.7976931348623e+308
// expect: 0
// expect: null
// expect: null
// expect: 12
// expect: null
