System.print(((("snow\u2603man" == "0x1f") ? " 42 ".count : 0.3333333333333333.exp) & ((false || true) ? 0.clamp(2.25, 4294967296) : (-0.1).clamp(3, 255))))
System.print("1e3".indexOf("\u00e9t\u00e9"))
System.print(([].contains((-0.1)) ? (-1000000000000000.0) : (true ? 123.456 : 4294967295)).pow(31))
System.print(("abc".indexOf("tab\there") - (-31).atan))
System.print(5)
System.print((-(-31)))
System.print(((-1)..1).toList.contains((-0.5)))
System.print("a".contains("0x1f"))
System.print((false && true))
System.print("nan"[1].replace(",", " 42 ").endsWith("aaa"))
System.print("nan".split(" ").join("|"))
System.print("snow\u2603man".replace("l", "caf\u00e9").replace(",", "abc").replace(",", "snow\u2603man"))
System.print("")
System.print("a".trim().trimEnd())
System.print([(-2147483647), 1.5, "wren", 1e-07])
System.print(["ab", (-2), "a"])
System.print("<%((-31).pow(4294967295))>".bytes.toList)
// expect: 0
// expect: -1
// expect: 6.8687585515473e+64
// expect: 0.53854944435964
// expect: 5
// expect: 31
// expect: false
// expect: false
// expect: false
// expect: false
// expect: nan
// expect: snow☃man
// expect: 
// expect: a
// expect: [-2147483647, 1.5, wren, 1e-07]
// expect: [ab, -2, a]
// expect: [60, 45, 105, 110, 102, 105, 110, 105, 116, 121, 62]
