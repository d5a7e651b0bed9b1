System.print((123456789012345678).sign)
System.print((-1/0).sign)
System.print((Num.maxSafeInteger))
System.print((1e15) + 0.5)
System.print((((255 * 1e+21).cos * 16)).floor)
System.print((31.max("1e3".indexOf("tab\there"))) * 10)
System.print(((((false || false) ? 1000000000000000.0 : 255) | 3)))
System.print((1.5e-7) + 0.5)
System.print(((((-0.5) % 4294967295) % (~0.1)).clamp(100, (-16))).round)
System.print(((~4294967295).clamp((-255), (-123.456))).floor)
System.print((0/0).ceil)
System.print((123456789012345678))
System.print(Num.fromString("tab\there"))
System.print(Num.fromString("1e3"))
System.print(Num.fromString("x,y,z"))
System.print(Num.fromString("3.5"))
// expect: 1
// expect: -1
// expect: 9.007199254741e+15
// expect: 1e+15
// expect: 12
// expect: 310
// expect: 255
// expect: 0.50000015
// expect: 100
// expect: -124
// expect: nan
// expect: 1.2345678901235e+17
// expect: null
// expect: 1000
// expect: null
// expect: 3.5
