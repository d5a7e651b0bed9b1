var s = ("\u00e9t\u00e9"[1..-1] * 3).trimStart()
System.print(s * 2)
System.print(s == "abc")
System.print(s.indexOf("a"))
System.print(s.where {|c| c != "a" }.join())
System.print(s.bytes.toList)
s = ([100, (-0.3333333333333333), 5, "hello", "abc"].join("") * 2)
System.print(s.isEmpty)
s = "<%("snow\u2603man".startsWith("tab\there"))>"
System.print(s.trim())
s = "<%("")>"
System.print(s.indexOf("b", 0))
System.print(s.split("a"))
System.print(s.trim())
System.print("%(s)!")
// expect: tététététété
// expect: false
// expect: -1
// expect: tétété
// expect: [116, 195, 169, 116, 195, 169, 116, 195, 169]
// expect: false
// expect: <false>
// expect: -1
// expect: [<>]
// expect: <>
// expect: <>!
