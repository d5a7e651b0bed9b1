System.print(((~(-(-2.25).min(2147483647)))) + 0.5)
System.print((((2 * (-10)) >> (("na\u00efve" is Object) ? 3.cos : (-100)))).sign)
System.print((100).sign)
System.print(((false ? 1e+21 : 16).max((true ? 0.1 : 4294967295)).atan) + 0.5)
System.print((1/3) + 0.5)
System.print(((1 * (~0.1))).abs)
System.print((100000000000000).abs)
System.print((((0.3333333333333333.clamp(7, (-10)) != "hello".indexOf("  pad  ")) ? 31 : "tab\there".indexOf("12"))).round)
System.print((Num.minSafeInteger).fraction)
System.print((100000000000000).ceil)
System.print((Num.smallest).abs)
System.print((4294967295.max(0.3333333333333333.clamp(0.5, (-4294967296)))).truncate)
System.print(Num.fromString("na\u00efve"))
System.print(Num.fromString("wren"))
System.print(Num.fromString("na\u00efve"))
System.print(Num.fromString("snow\u2603man"))
// expect: 4294967293.5
// expect: 1
// expect: 1
// expect: 2.0083775167989
// expect: 0.83333333333333
// expect: 4294967295
// expect: 1e+14
// expect: 31
// expect: -0
// expect: 1e+14
// expect: 2.2250738585072e-308
// expect: 4294967295
// expect: null
// expect: null
// expect: null
// expect: null
