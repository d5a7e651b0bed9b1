var s = "1e3"
System.print(s.codePoints.toList)
s = "Hello World"
System.print(s.startsWith("a"))
System.print(s.take(2).join(","))
System.print(s.bytes.toList)
s = "a-b-c"
System.print(s.split("a"))
s = "<%(("a-b-c" * 3))>"
System.print(s.count)
System.print(s.map {|c| c + c }.join())
System.print(s.endsWith("c"))
System.print(s.map {|c| c + c }.join())
System.print(s.where {|c| c != "a" }.join())
System.print("a b %(s)!")
// expect: [49, 101, 51]
// expect: false
// expect: H,e
// expect: [72, 101, 108, 108, 111, 32, 87, 111, 114, 108, 100]
// expect: [, -b-c]
// expect: 17
// expect: <<aa--bb--ccaa--bb--ccaa--bb--cc>>
// expect: false
// expect: <<aa--bb--ccaa--bb--ccaa--bb--cc>>
// expect: <-b-c-b-c-b-c>
// expect: a b <a-b-ca-b-ca-b-c>!
