var v93 = String.fromCodePoint(0x10ffff)
v93 = 65535
class C0 {
  construct new(x) { _x = x }
  x { _x }
  static make(y) { this.new(y) }
  +(other) { type.new(_x + other.x) }
  toString { "C0(%(_x)*)" }
}
System.print(C0.make(1000) + C0.new(1.5))
System.print(v93.toString)
// expect: C0(1001.5*)
// expect: 65535
