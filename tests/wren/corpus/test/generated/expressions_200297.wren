System.print((0 | 1000000000000000.0))
System.print(1)
System.print(65535)
System.print(1e+21)
System.print((~255))
System.print((-1000000000000000.0))
System.print(true)
System.print((((-123.456) <= 3.75) && (String.fromCodePoint(8364) == ("\u00e9t\u00e9" * 1))))
System.print((((-4294967296).max((-0.1)) is Object) && 0.3333333333333333.isInteger))
System.print(true)
System.print("a")
System.print("-7")
System.print("  pad  "[0])
System.print((("-7" * 2) * 3))
System.print(["wren", "1e3"])
System.print((-1e+21).toString.codePoints.toList)
System.print((((-2)..6).toList + ((-3)..3).toList))
// expect: 2764472320
// expect: 1
// expect: 65535
// expect: 1e+21
// expect: 4294967040
// expect: -1e+15
// expect: true
// expect: false
// expect: false
// expect: true
// expect: a
// expect: -7
// expect:  
// expect: -7-7-7-7-7-7
// expect: [wren, 1e3]
// expect: [45, 49, 101, 43, 50, 49]
// expect: [-2, -1, 0, 1, 2, 3, 4, 5, 6, -3, -2, -1, 0, 1, 2, 3]
