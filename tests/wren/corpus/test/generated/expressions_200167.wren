System.print(5)
System.print(2147483647)
System.print((~("  pad  ".endsWith("wren") ? 7 : 1)))
System.print(0.3333333333333333)
System.print("caf\u00e9".count)
System.print(31.min(1e-07).exp)
System.print(([7] is String))
System.print(((["nan", 0.3333333333333333] is Bool) && ((-0.5) < 1000.log2)))
System.print(false)
System.print((0.3333333333333333.isInfinity && ([31, 0, "\u00e9t\u00e9", 1].join(",") == ("" + "tab\there"))))
System.print("line\nbreak")
System.print(String.fromCodePoint(128512))
System.print(["abc", (-100), 1e+21].where {|x| x is Num && x > 5 }.toList.where {|x| x is Num && x > 5 }.toList.join(","))
System.print([1e+21, "nan", 1000000000000000.0].join(" - ").replace("l", "tab\there").trimEnd())
System.print([5, 1e-07])
System.print(("hello".codePoints.toList * 2))
System.print(((-3)...6).map {|x| x * 4 }.toList.join(",").codePoints.toList)
// expect: 5
// expect: 2147483647
// expect: 4294967294
// expect: 0.33333333333333
// expect: 4
// expect: 1.0000001
// expect: false
// expect: false
// expect: false
// expect: false
// expect: line
// expect: break
// expect: 😀
// expect: 1e+21
// expect: 1e+21 - nan - 1e+15
// expect: [5, 1e-07]
// expect: [104, 101, 108, 108, 111, 104, 101, 108, 108, 111]
// expect: [45, 49, 50, 44, 45, 56, 44, 45, 52, 44, 48, 44, 52, 44, 56, 44, 49, 50, 44, 49, 54, 44, 50, 48]
