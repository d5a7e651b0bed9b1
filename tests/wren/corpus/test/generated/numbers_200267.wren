System.print(("caf\u00e9".indexOf("nan")) * 10)
System.print((255) + 0.5)
System.print((((-16) * (~1000)).max((false ? (-1e+21) : 0.5).max(31.atan))).isInteger)
System.print((Num.largest).isInteger)
System.print((1e300 * 1e10).isInteger)
System.print(("abc".replace(",", "ab").count.abs).round)
System.print((2/3).abs)
System.print(("line\nbreak".indexOf("wren")).isInteger)
System.print((16))
System.print((1000).floor)
System.print((255).toString)
System.print(((((-1e-07) == (-4294967296).sqrt) ? "line\nbreak".indexOf("snow\u2603man") : (((-3) ^ 1e+21) | (-2.25)))).abs)
System.print(Num.fromString("tab\there"))
System.print(Num.fromString("3.5"))
System.print(Num.fromString("a"))
System.print(Num.fromString("-7"))
// expect: -10
// expect: 255.5
// expect: false
// expect: true
// expect: false
// expect: 3
// expect: 0.66666666666667
// expect: true
// expect: 16
// expect: 1000
// expect: 255
// expect: 4294967295
// expect: null
// expect: 3.5
// expect: null
// expect: -7
