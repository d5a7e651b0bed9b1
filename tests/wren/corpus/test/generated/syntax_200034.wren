var v79 = 3.75
for (i0 in [1, 2, 3]) {
  if (i0 == 1) continue
  {
    for (i2 in (4..1)) {
      if (i2 == 5) continue
      System.print(v79 is Num ? v79 : "<%([1e-07, 0.3333333333333333, "1e3", (-1000)])>")
      v79 = "na\u00efve".codePoints.toList.join("")
      v79 = 1
      if (i2 > 3) break
    }
  }
  System.print(Fn.new { null }.call())
  if (i0 > 5) break
}
var v68 = ("ab" * 1).split("a").join("|").codePoints.toList
class C1 {
  construct new(x) { _x = x }
  x { _x }
  static make(y) { this.new(y) }
  +(other) { type.new(_x + other.x) }
  toString { "C1(%(_x))" }
}
System.print(C1.make((-3)) + C1.new((-16)))
for (i0 in []) {
  if (i0 == 5) continue
  System.print(v79.toString)
  System.print(Fn.new { 2.25 }.call())
  if (i0 > 1) break
}
System.print(v79 is Num ? v79 : "a-b-c")
// expect: 3.75
// expect: null
// expect: 1
// expect: null
// expect: C1(-19)
// expect: 1
