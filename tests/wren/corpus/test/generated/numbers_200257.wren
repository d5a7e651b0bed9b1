System.print((Num.largest) * 10)
System.print((255.5).round)
System.print(((2147483647 | (-0.1))).floor)
System.print(((~(3.75.clamp(123.456, 1e-07) & "".indexOf("3.5")))).ceil)
System.print((0).floor)
System.print((-12.25).isInteger)
System.print(("a-b-c".indexOf("x,y,z")).abs)
System.print((-0).truncate)
System.print((Num.minSafeInteger))
System.print((([31, "  pad  "].contains(0.1) ? (-2.25) : 1000).pow("x,y,z".indexOf("ab"))).fraction)
System.print(((2147483647.clamp(123.456, 1.5) ^ "aaa".indexOf("na\u00efve"))).sign)
System.print((1e14).floor)
System.print(Num.fromString(" 42 "))
System.print(Num.fromString("3.5"))
System.print(Num.fromString("12"))
System.print(Num.fromString(" 42 "))
// expect: infinity
// expect: 256
// expect: 2147483647
// expect: 4294967172
// expect: 0
// expect: false
// expect: 1
// expect: -0
// expect: -9.007199254741e+15
// expect: 0.001
// expect: 1
// expect: 1e+14
// expect: 42
// expect: 3.5
// expect: 12
// expect: 42
