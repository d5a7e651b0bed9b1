var v79 = (((~100) ^ 1.5.min((-100))) >> (2.25 - 5))
for (i0 in (4..1)) {
  if (i0 == 4) continue
  if (1.5.isInfinity) {
    var f1 = Fn.new {|p|
      System.print(v79)
      return p
    }
    System.print(f1.call(v79))
  } else {
    System.print("else")
  }
  if (i0 > (-3)) break
}
class C6 {
  construct new(x) { _x = x }
  x { _x }
  static make(y) { this.new(y) }
  +(other) { type.new(_x + other.x) }
  toString { "C6(%(_x))" }
}
System.print(C6.make((-31)) + C6.new(3.75))
System.print(v79 is Num ? v79 : "")
var v39 = (-1.5)
System.print(Fn.new { "abc" }.call())
var v78 = "nan"
System.print(Fn.new { "\u00e9t\u00e9" }.call())
// expect: else
// expect: C6(-27.25)
// expect: 0
// expect: abc
// expect: été
