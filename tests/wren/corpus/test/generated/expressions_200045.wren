System.print("wren".count)
System.print(65535)
System.print((-2))
System.print(1000)
System.print(3.75.truncate.max(100.clamp((-1000), 3).max((~16))))
System.print(1000)
System.print(false)
System.print([3, 0, "\u00e9t\u00e9", 1000, "caf\u00e9"].contains(31))
System.print((false ? 4294967295 : 1.5).isInteger)
System.print([10, (-0.1), 7, "a-b-c", 2].contains(65535))
System.print(String.fromCodePoint(65))
System.print("<%((-(true ? (-1000000000000000.0) : 3)))>")
System.print("caf\u00e9".trim().count.toString)
System.print(("tab\there" * 3))
System.print(([(-4294967295)][0...0] * 1))
System.print((0...1).map {|x| x * 3 }.toList)
System.print("line\nbreak".bytes.toList[0..-1].where {|x| x is Num && x > 4 }.toList)
// expect: 4
// expect: 65535
// expect: -2
// expect: 1000
// expect: 4294967279
// expect: 1000
// expect: false
// expect: false
// expect: false
// expect: false
// expect: A
// expect: <1e+15>
// expect: 4
// expect: tab	heretab	heretab	here
// expect: []
// expect: [0]
// expect: [108, 105, 110, 101, 10, 98, 114, 101, 97, 107]
