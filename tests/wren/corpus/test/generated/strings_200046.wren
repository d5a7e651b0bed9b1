var s = [4294967296, 123.456, (-1.5), 4294967295, "x,y,z"].where {|x| x is Num && x > 0 }.toList.join("")
System.print(s.trim())
System.print(s.take(2).join(","))
s = "Hello World"
System.print(s.contains("l"))
System.print(s.trim())
System.print(s.indexOf("a"))
System.print(s.where {|c| c != "a" }.join())
s = "<%(false)>".trimEnd()
System.print(s.trimEnd("c"))
s = "Hello World"
System.print(s * 2)
System.print(s.trimEnd("c"))
System.print(s.contains("l"))
s = ([2147483647, "hello", "12", 100].join(" - ") + String.fromCodePoint(128512)).replace(" ", "x,y,z")
System.print("a b %(s)!")
// expect: 4294967296123.4564294967295
// expect: 4,2
// expect: true
// expect: Hello World
// expect: -1
// expect: Hello World
// expect: <false>
// expect: Hello WorldHello World
// expect: Hello World
// expect: true
// expect: a b 2147483647x,y,z-x,y,zhellox,y,z-x,y,z12x,y,z-x,y,z100😀!
