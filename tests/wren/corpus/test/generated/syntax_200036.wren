var v89 = (-3).clamp(16, (-4294967296))
var v33 = String.fromCodePoint(233)
v89 = v89 == v89
v89 = "0x1f"
v89 = v89 == v89
System.print(v89)
v89 = "a-b-c".indexOf("a-b-c")
var v91 = "a"
// expect: true
