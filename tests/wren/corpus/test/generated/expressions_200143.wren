System.print((-1e+21))
System.print(((-2.25) % (~(2 >> 1000000000000000.0))))
System.print(3.log)
System.print((1000 % "\u00e9t\u00e9".trimEnd().count))
System.print((10.clamp(123.456, 1e-07) | (-0.3333333333333333).clamp((-2.25), 4294967295)).log)
System.print("hello".indexOf("tab\there").clamp(0.1, 0))
System.print(("x,y,z" == (~1e-07).toString))
System.print(!true)
System.print(["0x1f", "x,y,z"].contains((-100)))
System.print((-2).log2.isNan)
System.print(" 42 "[0])
System.print("aaa")
System.print(" 42 ".replace(",", "snow\u2603man"))
System.print("aaa")
System.print(String.fromCodePoint(0x10ffff).bytes.toList)
System.print("12".codePoints.toList[0..-1][1..-1])
System.print([3.75, "na\u00efve", 100, "hello"])
// expect: -1e+21
// expect: -2.25
// expect: 1.0986122886681
// expect: 1
// expect: 4.8121843553724
// expect: 0.1
// expect: false
// expect: false
// expect: false
// expect: true
// expect:  
// expect: aaa
// expect:  42 
// expect: aaa
// expect: [244, 143, 191, 191]
// expect: [50]
// expect: [3.75, naïve, 100, hello]
