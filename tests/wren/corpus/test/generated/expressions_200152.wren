System.print((-(-31).atan))
System.print((7 + (~16)))
System.print((-3.75))
System.print(7)
System.print(((2.25.max(0.1) & "snow\u2603man".count) * (-4294967295.clamp(0, 16))))
System.print(16)
System.print((true && (("Hello World" == "1e3") || ("hello" == "  pad  "))))
System.print(true)
System.print(((-(-4294967295)) is String))
System.print(((-3.75) is Bool))
System.print("\u00e9t\u00e9")
System.print("1e3")
System.print([(-2), 2147483647, 0.1, 2.25].join(","))
System.print((-0.3333333333333333).clamp((-10), 1000000000000000.0).toString)
System.print((3..(-1)).toList)
System.print((((-3)...(-2)).map {|x| x * 2 }.toList * 2))
System.print([])
// expect: 1.5385494443596
// expect: 4294967286
// expect: -3.75
// expect: 7
// expect: -0
// expect: 16
// expect: false
// expect: true
// expect: false
// expect: false
// expect: été
// expect: 1e3
// expect: -2,2147483647,0.1,2.25
// expect: -0.33333333333333
// expect: [3, 2, 1, 0, -1]
// expect: [-6, -6]
// expect: []
