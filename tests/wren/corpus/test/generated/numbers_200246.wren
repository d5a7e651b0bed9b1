System.print(((~31.max(255))).isInteger)
System.print((1.5e-7).ceil)
System.print(((-2).abs).floor)
System.print((255).round)
System.print(((-1e-07).clamp(2.25, (-255))) * 10)
System.print((Num.tau).fraction)
System.print((-0))
System.print((0).ceil)
System.print((((true || ((-1.5) > 0.1)) ? (false ? 2.25 : (-1000)).clamp((-1), 4294967296) : (-1))).ceil)
System.print((((((-10) | 1.5) != 2.25.clamp((-16), (-7))) ? (1e+21 % "aaa".count) : (~(-16)).clamp(0, (-65535)))).isInteger)
System.print((7))
System.print((-12.25).floor)
System.print(Num.fromString("  pad  "))
System.print(Num.fromString(""))
System.print(Num.fromString("a"))
System.print(Num.fromString("x,y,z"))
// expect: true
// expect: 1
// expect: 2
// expect: 255
// expect: 22.5
// expect: 0.28318530717959
// expect: -0
// expect: 0
// expect: -1
// expect: true
// expect: 7
// expect: -13
// expect: null
// expect: null
// expect: null
// expect: null
