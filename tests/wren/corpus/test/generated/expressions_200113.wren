System.print(((0 / 1e-07) ^ (2 >> 7)).cos)
System.print("0x1f".indexOf("1e3"))
System.print(0.3333333333333333)
System.print(7)
System.print((~10))
System.print((-4294967296))
System.print((-0.1).isInfinity)
System.print("".contains("ab"))
System.print(("a-b-c".trimStart() == "abc"[-2..-1].split(" ").join("|")))
System.print(true)
System.print("abc")
System.print("aaa".replace("l", "0x1f"))
System.print(String.fromCodePoint(233))
System.print("3.5".replace(",", "nan").trimStart())
System.print([0.3333333333333333, 0.5, (-2.25)])
System.print([16, 1.5])
System.print(([(-16)].where {|x| x is Num && x > 1 }.toList * 0))
// expect: 1
// expect: -1
// expect: 0.33333333333333
// expect: 7
// expect: 4294967285
// expect: -4294967296
// expect: false
// expect: false
// expect: false
// expect: true
// expect: abc
// expect: aaa
// expect: é
// expect: 3.5
// expect: [0.33333333333333, 0.5, -2.25]
// expect: [16, 1.5]
// expect: []
