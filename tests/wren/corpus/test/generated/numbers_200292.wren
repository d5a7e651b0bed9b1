System.print(("Hello World".indexOf("").sqrt) * 10)
System.print(((-1e+21)).isInteger)
System.print((" 42 ".indexOf("caf\u00e9")).truncate)
System.print((3).round)
System.print(((-31)).abs)
System.print((2).fraction)
System.print(("a".indexOf("\u00e9t\u00e9")).abs)
System.print((Num.tau) + 0.5)
System.print((0.0000001).ceil)
System.print((1000.sin.floor).abs)
System.print(((-1.5).toString.trimStart().count).sign)
System.print((Num.maxSafeInteger) + 0.5)
System.print(Num.fromString("Hello World"))
System.print(Num.fromString("1e3"))
System.print(Num.fromString("-7"))
System.print(Num.fromString("3.5"))
// expect: 0
// expect: true
// expect: -1
// expect: 3
// expect: 31
// expect: 0
// expect: 1
// expect: 6.7831853071796
// expect: 1
// expect: 0
// expect: 1
// expect: 9.007199254741e+15
// expect: null
// expect: 1000
// expect: -7
// expect: 3.5
