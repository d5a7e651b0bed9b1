var s = ("  pad  "[1..-1] * 3)
System.print(s.count)
System.print(s.isEmpty)
System.print(s.replace("a", "A"))
s = "3.5"
System.print(s.startsWith("a"))
System.print(s.indexOf("a"))
System.print(s.indexOf("b", 0))
System.print(s.where {|c| c != "a" }.join())
System.print(s.indexOf("a"))
System.print(s.skip(1).join(","))
System.print(s.count)
System.print("[%(s)]")
// expect: 18
// expect: false
// expect:  pAd   pAd   pAd  
// expect: false
// expect: -1
// expect: -1
// expect: 3.5
// expect: -1
// expect: .,5
// expect: 3
// expect: [3.5]
