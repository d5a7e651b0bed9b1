var s = "wren"
System.print(s.skip(1).join(","))
System.print(s.take(2).join(","))
System.print(s.split("a"))
System.print(s.bytes.count)
s = "a"
System.print(s.replace("a", "A"))
System.print(s.toString)
s = String.fromCodePoint(0x10ffff).replace("l", "nan")
System.print(s * 2)
System.print(s.bytes.toList)
System.print(s.count)
System.print(s * 2)
System.print("%(s)]")
// expect: r,e,n
// expect: w,r
// expect: [wren]
// expect: 4
// expect: A
// expect: a
// expect: 􏿿􏿿
// expect: [244, 143, 191, 191]
// expect: 1
// expect: 􏿿􏿿
// expect: 􏿿]
