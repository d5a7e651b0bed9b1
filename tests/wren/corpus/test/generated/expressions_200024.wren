System.print((~0.3333333333333333))
System.print(123.456)
System.print((true ? ((false || true) ? 7 : 0.5) : 5))
System.print(("na\u00efve".count >> (~(-123.456))))
System.print((-(~7).atan((-1e+21))))
System.print(1)
System.print(true)
System.print(["caf\u00e9", "3.5", 2.25].contains(5))
System.print((Num is List))
System.print(["a-b-c", "", 0.3333333333333333, (-4294967296)].contains((-0.5)))
System.print("<%(Object)>".trimEnd())
System.print("aaa".trimEnd())
System.print(("<%(3.sqrt)>" + "ab"))
System.print(String.fromCodePoint(97))
System.print([])
System.print((5...6).map {|x| x * 6 }.toList)
System.print(["abc", "12"])
// expect: 4294967295
// expect: 123.456
// expect: 7
// expect: 0
// expect: -3.1415926535855
// expect: 1
// expect: true
// expect: false
// expect: false
// expect: false
// expect: <Object>
// expect: aaa
// expect: <1.7320508075689>ab
// expect: a
// expect: []
// expect: [30]
// expect: [abc, 12]
