var v18 = 3.exp
for (i0 in 0..3) {
  if (i0 == (-2)) continue
  {
    v18 = v18 == v18
    System.print(v18 is Num ? v18 : "<%("-7")>")
  }
  System.print(Fn.new { null }.call())
  class C1 {
    construct new(x) { _x = x }
    x { _x }
    static make(y) { this.new(y) }
    +(other) { type.new(_x + other.x) }
    toString { "C1(%(_x))" }
  }
  System.print(C1.make(2.25) + C1.new(16))
  if (i0 > 3) break
}
class C5 {
  construct new(x) { _x = x }
  x { _x }
  static make(y) { this.new(y) }
  +(other) { type.new(_x + other.x) }
  toString { "C5(%(_x))" }
}
System.print(C5.make(1000) + C5.new((-3)))
System.print(v18 is Num ? v18 : "<%(false)>")
var w0 = 0
while (w0 < 1) {
  w0 = w0 + 1
  {
    class C4 {
      construct new(x) { _x = x }
      x { _x }
      static make(y) { this.new(y) }
      +(other) { type.new(_x + other.x) }
      toString { "C4(%(_x))" }
    }
    System.print(C4.make((-1.5)) + C4.new((-1)))
    var v49 = [0.1, (-7), 3, 2147483647][0..-1]
  }
}
// expect: <-7>
// expect: null
// expect: C1(18.25)
// expect: <-7>
// expect: null
// expect: C1(18.25)
// expect: <-7>
// expect: null
// expect: C1(18.25)
// expect: <-7>
// expect: null
// expect: C1(18.25)
// expect: C5(997)
// expect: <false>
// expect: C4(-2.5)
