System.print(((~7.max((-100)))) * 10)
System.print((0.1 + 0.2).ceil)
System.print((1/3).floor)
System.print(((true ? " 42 ".indexOf("0x1f") : (-1.5))).truncate)
System.print((0.5) * 10)
System.print((1/0) + 0.5)
System.print((0.0000001).fraction)
System.print(("\u00e9t\u00e9".count).floor)
System.print(((-4294967296)).toString)
System.print((0).fraction)
System.print((-1/0).isInteger)
System.print(("-7".indexOf(" 42 ")).floor)
System.print(Num.fromString("3.5"))
System.print(Num.fromString("1e3"))
System.print(Num.fromString("tab\there"))
System.print(Num.fromString("caf\u00e9"))
// expect: 42949672880
// expect: 1
// expect: 0
// expect: -1
// expect: 5
// expect: infinity
// expect: 1e-07
// expect: 3
// expect: -4294967296
// expect: 0
// expect: false
// expect: -1
// expect: 3.5
// expect: 1000
// expect: null
// expect: null
