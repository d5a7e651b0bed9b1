System.print(2.25.clamp(100, 65535))
System.print((-2.25))
System.print(3.75)
System.print((~100))
System.print((((5 is Bool) || ["12"].contains((-1.5))) ? "1e3".indexOf("\u00e9t\u00e9") : (-4294967295)))
System.print((0.5.log + ((-31) - 0.1)).max(0))
System.print(true)
System.print(0.5.isInfinity)
System.print(false)
System.print(255.isInfinity)
System.print("12"[-2..-1].split("a").join("|"))
System.print("\u00e9t\u00e9")
System.print(("" * 3).replace(",", "1e3"))
System.print("1e3"[0])
System.print([123.456, 100])
System.print(["\u00e9t\u00e9"])
System.print(([65535, 1.5, 1e-07] + ["nan", 3, 1e-07, 0.5].where {|x| x is Num && x > (-3) }.toList[0..-1]))
// expect: 100
// expect: -2.25
// expect: 3.75
// expect: 4294967195
// expect: -4294967295
// expect: 0
// expect: true
// expect: false
// expect: false
// expect: false
// expect: 12
// expect: été
// expect: 
// expect: 1
// expect: [123.456, 100]
// expect: [été]
// expect: [65535, 1.5, 1e-07, 3, 1e-07, 0.5]
