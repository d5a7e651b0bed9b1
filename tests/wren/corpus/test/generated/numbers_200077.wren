System.print((Num.pi).truncate)
System.print((1000).round)
System.print((7).isInteger)
System.print((1e+21).truncate)
System.print((1e15) * 10)
System.print((((((-16) >> 16) * "a-b-c".indexOf("ab")) << (3 << (-(-0.1))))).ceil)
System.print((1e-07).round)
System.print((-1/0).fraction)
System.print((1/3) + 0.5)
System.print((-1/0).sign)
System.print((255.5) + 0.5)
System.print(((-2147483647)).floor)
System.print(Num.fromString(""))
System.print(Num.fromString("aaa"))
System.print(Num.fromString("x,y,z"))
System.print(Num.fromString("caf\u00e9"))
// expect: 3
// expect: 1000
// expect: true
// expect: 1e+21
// expect: 1e+16
// expect: 4294443016
// expect: 0
// expect: -0
// expect: 0.83333333333333
// expect: -1
// expect: 256
// expect: -2147483647
// expect: null
// expect: null
// expect: null
// expect: null
