var v45 = "  pad  "
class C9 {
  construct new(x) { _x = x }
  x { _x }
  static make(y) { this.new(y) }
  +(other) { type.new(_x + other.x) }
  toString { "C9(%(_x))" }
}
System.print(C9.make((-5)) + C9.new(255))
class C2 {
  construct new(x) { _x = x }
  x { _x }
  static make(y) { this.new(y) }
  +(other) { type.new(_x + other.x) }
  toString { "C2(%(_x))" }
}
System.print(C2.make(255) + C2.new(1000000000000000.0))
class C0 {
  construct new(x) { _x = x }
  x { _x }
  static make(y) { this.new(y) }
  +(other) { type.new(_x + other.x) }
  toString { "C0(%(_x))" }
}
System.print(C0.make(2) + C0.new((-1e-07)))
class C0 {
  construct new(x) { _x = x }
  x { _x }
  static make(y) { this.new(y) }
  +(other) { type.new(_x + other.x) }
  toString { "C0(%(_x))" }
}
System.print(C0.make(255) + C0.new((-2147483647)))
var v30 = ((("x,y,z" == "aaa") || !true) ? ("x,y,z".startsWith("  pad  ") ? (-2) : (true ? (-1.5) : (-1000000000000000.0))) : 0.clamp(7, 0.5))
var w0 = 0
while (w0 < 2) {
  w0 = w0 + 1
  v45 = 0.1
  var v31 = "<%(null)>"
}
// expect error line 26
