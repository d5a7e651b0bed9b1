var s = "<%(((-1) | 10).clamp(100, 7))>"
System.print(s.bytes.toList)
System.print(s.count)
s = "0x1f"[-1]
System.print(s.count)
s = String.fromCodePoint(8364)
System.print(s.indexOf("a"))
s = "<%((4...5).map {|x| x * 1 }.toList)>"
System.print(s.map {|c| c + c }.join())
System.print(s.bytes.count)
System.print(s.trim())
System.print(s.toString)
System.print(s.codePoints.toList)
s = "nan"
System.print(s.take(2).join(","))
System.print("%(s)]")
// expect: [60, 55, 62]
// expect: 3
// expect: 1
// expect: -1
// expect: <<[[44]]>>
// expect: 5
// expect: <[4]>
// expect: <[4]>
// expect: [60, 91, 52, 93, 62]
// expect: n,a
// expect: nan]
