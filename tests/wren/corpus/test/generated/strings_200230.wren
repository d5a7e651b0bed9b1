var s = "<%(Object)>".replace("a", "wren")
System.print(s.indexOf("b", 0))
System.print(s.take(2).join(","))
System.print(s.replace("a", "A"))
System.print(s.endsWith("c"))
s = String.fromCodePoint(97)
System.print(s.isEmpty)
s = "<%([])>"
System.print(s.codePoints.toList)
System.print(s * 2)
s = "line\nbreak"
System.print(s.bytes.count)
System.print(s.skip(1).join(","))
System.print(s.indexOf("a"))
System.print("[%(s)]")
// expect: 2
// expect: <,O
// expect: <Object>
// expect: false
// expect: false
// expect: [60, 91, 93, 62]
// expect: <[]><[]>
// expect: 10
// expect: i,n,e,
// expect: ,b,r,e,a,k
// expect: 8
// expect: [line
// expect: break]
