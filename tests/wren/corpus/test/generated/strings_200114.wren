var s = "0x1f"
System.print(s.bytes.count)
System.print(s.trimEnd("c"))
System.print(s.contains("l"))
System.print(s.codePoints.toList)
s = "abc"
System.print(s.startsWith("a"))
System.print(s.bytes.toList)
s = 65535.clamp(3.75, 16).clamp(3, (-100)).toString
System.print(s.split("a"))
System.print(s.bytes.toList)
System.print(s == "abc")
System.print(s.where {|c| c != "a" }.join())
System.print("%(s)")
// expect: 4
// expect: 0x1f
// expect: false
// expect: [48, 120, 49, 102]
// expect: true
// expect: [97, 98, 99]
// expect: [-100]
// expect: [45, 49, 48, 48]
// expect: false
// expect: -100
// expect: -100
