var v7 = ("hello" * 3)
var v32 = [(-123.456)].where {|x| x is Num && x > 5 }.toList
System.print([v7, v7])
if (true) {
  System.print("%(v7)")
  System.print(Fn.new { (-100) }.call())
  var v32 = 1000
} else {
  System.print("else")
}
var v24 = "-7"[0..1]
class C1 {
  construct new(x) { _x = x }
  x { _x }
  static make(y) { this.new(y) }
  +(other) { type.new(_x + other.x) }
  toString { "C1(%(_x))" }
}
System.print(C1.make((-1e-07)) + C1.new(0))
System.print(Fn.new { 3.75 }.call())
var v52 = (3 << 0.5)
// expect: [hellohellohello, hellohellohello]
// expect: hellohellohello
// expect: -100
// expect: C1(-1e-07)
// expect: 3.75
