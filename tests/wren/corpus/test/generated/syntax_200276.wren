var v84 = "tab\there".indexOf("Hello World").atan((31 << 31).clamp(65535, 0.3333333333333333))
v84 = v84 == v84
{
  System.print(v84 is Num ? v84 : " 42 ")
}
System.print([v84, v84])
for (i0 in (4..1)) {
  if (i0 == 2) continue
  System.print("%(v84)")
  System.print(Fn.new { "nan".split("ab").join("|") }.call())
  var v85 = 10.toString
  if (i0 > 6) break
}
class C2 {
  construct new(x) { _x = x }
  x { _x }
  static make(y) { this.new(y) }
  +(other) { type.new(_x + other.x) }
  toString { "C2(%(_x))" }
}
System.print(C2.make(5) + C2.new(31))
for (i0 in []) {
  if (i0 == (-2)) continue
  var v17 = "Hello World".replace("a", "0x1f").codePoints.toList
  {
    v84 = "hello"[0...0]
  }
  if (i0 > 5) break
}
// expect:  42 
// expect: [true, true]
// expect: true
// expect: nan
// expect: true
// expect: nan
// expect: true
// expect: nan
// expect: C2(36)
