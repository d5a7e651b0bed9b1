var s = "Hello World".replace(" ", "snow\u2603man")
System.print(s.count)
System.print(s.bytes.count)
System.print(s.toString)
s = "Hello World"
System.print(s.replace("a", "A"))
System.print(s.toString)
System.print(s.map {|c| c + c }.join())
s = "1e3".replace("l", "caf\u00e9")
System.print(s.split("a"))
System.print(s.where {|c| c != "a" }.join())
System.print(s.codePoints.toList)
System.print(s.isEmpty)
s = "a"
System.print("a b %(s)!")
// expect: 18
// expect: 20
// expect: Hellosnow☃manWorld
// expect: Hello World
// expect: Hello World
// expect: HHeelllloo  WWoorrlldd
// expect: [1e3]
// expect: 1e3
// expect: [49, 101, 51]
// expect: false
// expect: a b a!
