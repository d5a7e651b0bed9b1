var v22 = 16.clamp(3.75, 4294967296).toString.split(",").join("|")
class C0 {
  construct new(x) { _x = x }
  x { _x }
  static make(y) { this.new(y) }
  +(other) { type.new(_x + other.x) }
  toString { "C0(%(_x))" }
}
System.print(C0.make(0.3333333333333333) + C0.new(31))
var f9 = Fn.new {|p|
  class C0 {
    construct new(x) { _x = x }
    x { _x }
    static make(y) { this.new(y) }
    +(other) { type.new(_x + other.x) }
    toString { "C0(%(_x))" }
  }
  System.print(C0.make(4294967296) + C0.new(1000000000000000.0))
  return p
}
System.print(f9.call(v22))
v22 = v22 == v22
System.print([v22, v22])
var v65 = "aaa"
v65 = "a-b-c"[0...0]
if (!false) {
  System.print(Fn.new { ("-7".trimStart().split("ab").join("|") + "a-b-c"[-1]) }.call())
  var v24 = (5..(-2)).toList
} else {
  System.print("else")
}
// expect: C0(31.333333333333)
// expect: C0(1.0000042949673e+15)
// expect: 16
// expect: [true, true]
// expect: -7c
