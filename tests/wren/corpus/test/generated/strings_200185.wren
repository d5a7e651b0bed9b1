var s = ""
System.print(s.trimEnd("c"))
System.print(s * 2)
s = "0x1f"
System.print(s.skip(1).join(","))
s = "na\u00efve"
System.print(s.trimEnd("c"))
System.print(s + "!")
System.print(s.contains("l"))
System.print(s.where {|c| c != "a" }.join())
s = String.fromCodePoint(8364)
System.print(s.endsWith("c"))
System.print(s == "abc")
s = (~1000000000000000.0).abs.toString
System.print(s.codePoints.toList)
System.print("%(s)")
// expect: 
// expect: 
// expect: x,1,f
// expect: naïve
// expect: naïve!
// expect: false
// expect: nïve
// expect: false
// expect: false
// expect: [49, 53, 51, 48, 52, 57, 52, 57, 55, 53]
// expect: 1530494975
