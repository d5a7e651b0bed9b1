System.print(1000000000000000.0)
System.print(255)
System.print(((1.5.exp / 2) / ((-31) | (-1e+21)).atan((-3))))
System.print("<%([(-10)])>".count)
System.print(String.fromCodePoint(8364).count)
System.print((1000000000000000.0 << 4294967296))
System.print(true)
System.print((((-1000000000000000.0).atan(31) / (1000000000000000.0 % 2.25)) == 1e-07.atan((~(-1000000000000000.0)))))
System.print("  pad  ".contains("1e3"))
System.print(!false)
System.print(("aaa" + [].where {|x| x is Num && x > 2 }.toList.join(" - ")))
System.print("12")
System.print("<%([10, (-123.456)])>")
System.print("a")
System.print([1000, 1e+21])
System.print(((4..1).toList + ([2, 1000000000000000.0, (-1), 1.5] + [7, (-4294967295)])).where {|x| x is Num && x > (-3) }.toList)
System.print([4294967296, 1000000000000000.0, "na\u00efve", 4294967295, "a"])
// expect: 1e+15
// expect: 255
// expect: 1.4265659372561
// expect: 7
// expect: 1
// expect: 2764472320
// expect: true
// expect: false
// expect: false
// expect: true
// expect: aaa
// expect: 12
// expect: <[10, -123.456]>
// expect: a
// expect: [1000, 1e+21]
// expect: [4, 3, 2, 1, 2, 1e+15, -1, 1.5, 7]
// expect: [4294967296, 1e+15, naïve, 4294967295, a]
