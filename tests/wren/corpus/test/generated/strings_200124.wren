var s = ("  pad  " + " 42 ")
System.print(s.bytes.count)
System.print(s.toString)
System.print(s == "abc")
System.print(s.take(2).join(","))
System.print(s.endsWith("c"))
System.print(s.indexOf("a"))
System.print(s.map {|c| c + c }.join())
System.print(s == "abc")
System.print(s.indexOf("b", 0))
System.print(s.toString)
s = "aaa".indexOf("nan").toString
System.print("%(s)")
// expect: 11
// expect:   pad   42 
// expect: false
// expect:  , 
// expect: false
// expect: 3
// expect:     ppaadd      4422  
// expect: false
// expect: -1
// expect:   pad   42 
// expect: -1
