System.print(0.5)
System.print((-1000).pow(10))
System.print((((-0.5) & (false ? 1e-07 : 1000000000000000.0)) * 65535))
System.print((~(-2.25)))
System.print((-100))
System.print(0)
System.print("line\nbreak".bytes.toList.contains(2147483647))
System.print("-7".split("ab").join("|").bytes.toList.contains(0.3333333333333333))
System.print(false)
System.print((" 42 ".codePoints.toList + []).contains(0.1))
System.print("  pad  ")
System.print("hello")
System.print("  pad  ".count.toString)
System.print("caf\u00e9".split("a").join("|"))
System.print([])
System.print([1e-07, "a"])
System.print("<%([2.25].contains(4294967296))>".codePoints.toList)
// expect: 0.5
// expect: 1e+30
// expect: 0
// expect: 1
// expect: -100
// expect: 0
// expect: false
// expect: false
// expect: false
// expect: false
// expect:   pad  
// expect: hello
// expect: 7
// expect: c|fé
// expect: []
// expect: [1e-07, a]
// expect: [60, 102, 97, 108, 115, 101, 62]
