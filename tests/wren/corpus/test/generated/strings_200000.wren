var s = "a"
System.print(s.take(2).join(","))
System.print(s.endsWith("c"))
System.print(s.take(2).join(","))
s = "a-b-c".indexOf("x,y,z").toString
System.print(s.where {|c| c != "a" }.join())
s = "na\u00efve".replace("l", "a").replace(" ", "12")
System.print(s.skip(1).join(","))
System.print(s.trimEnd("c"))
System.print(s.skip(1).join(","))
System.print(s.split("a"))
System.print(s.count)
s = "3.5"
System.print(s.trim())
s = "wren"
System.print("a b %(s)]")
// expect: a
// expect: false
// expect: a
// expect: -1
// expect: a,ï,v,e
// expect: naïve
// expect: a,ï,v,e
// expect: [n, ïve]
// expect: 5
// expect: 3.5
// expect: a b wren]
