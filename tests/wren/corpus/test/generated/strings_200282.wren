var s = "0x1f"
System.print(s.count)
System.print(s.endsWith("c"))
System.print(s.trim())
System.print(s.map {|c| c + c }.join())
s = "ab"
System.print(s.count)
System.print(s.trimEnd("c"))
s = "na\u00efve"
System.print(s.skip(1).join(","))
System.print(s.indexOf("a"))
System.print(s.indexOf("a"))
System.print(s.map {|c| c + c }.join())
System.print("a b %(s)!")
// expect: 4
// expect: false
// expect: 0x1f
// expect: 00xx11ff
// expect: 2
// expect: ab
// expect: a,ï,v,e
// expect: 1
// expect: 1
// expect: nnaaïïvvee
// expect: a b naïve!
