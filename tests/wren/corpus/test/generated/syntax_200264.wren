var v54 = []
var w0 = 0
while (w0 < 1) {
  w0 = w0 + 1
  class C4 {
    construct new(x) { _x = x }
    x { _x }
    static make(y) { this.new(y) }
    +(other) { type.new(_x + other.x) }
    toString { "C4(%(_x))" }
  }
  System.print(C4.make(31) + C4.new(1))
}
var w0 = 0
while (w0 < 0) {
  w0 = w0 + 1
  System.print(Fn.new { "aaa" }.call())
}
var v72 = " 42 "[0...0]
// expect error line 14
