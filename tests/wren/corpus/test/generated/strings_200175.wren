var s = [0.3333333333333333, (-1e-07), 5, (-10), "  pad  "][0..-1].join("").split(",").join("|")
System.print(s.where {|c| c != "a" }.join())
s = String.fromCodePoint(65)
System.print(s.map {|c| c + c }.join())
System.print(s.split("a"))
s = "aaa"
System.print(s.trimEnd("c"))
System.print(s.indexOf("b", 0))
s = "x,y,z"
System.print(s.where {|c| c != "a" }.join())
s = "nan".split(",").join("|")
System.print(s.toString)
System.print(s.indexOf("b", 0))
System.print(s.codePoints.toList)
System.print(s.indexOf("a"))
System.print("[%(s)!")
// expect: 0.33333333333333-1e-075-10  pd  
// expect: AA
// expect: [A]
// expect: aaa
// expect: -1
// expect: x,y,z
// expect: nan
// expect: -1
// expect: [110, 97, 110]
// expect: 1
// expect: [nan!
