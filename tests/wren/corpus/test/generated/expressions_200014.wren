System.print(1e+21)
System.print((~16))
System.print((-0.1))
System.print(5)
System.print(4294967296)
System.print((-3).round.exp)
System.print(true)
System.print(true)
System.print(false)
System.print((4294967295.atan(2147483647) == 4294967295))
System.print("tab\there".replace("a", "line\nbreak"))
System.print("  pad  ")
System.print("Hello World")
System.print("caf\u00e9")
System.print([1e-07, (-2), "hello"][0...0])
System.print([])
System.print([])
// expect: 1e+21
// expect: 4294967279
// expect: -0.1
// expect: 5
// expect: 4294967296
// expect: 0.049787068367864
// expect: true
// expect: true
// expect: false
// expect: false
// expect: tline
// expect: breakb	here
// expect:   pad  
// expect: Hello World
// expect: café
// expect: []
// expect: []
// expect: []
