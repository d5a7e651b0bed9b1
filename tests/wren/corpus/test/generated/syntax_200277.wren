var v54 = [(-1000), 0, 0, 1e+21, 1e+21]
System.print(v54 is Num ? v54 : "12")
var w0 = 0
while (w0 < 0) {
  w0 = w0 + 1
  System.print(Fn.new { null }.call())
  var f0 = Fn.new {|p|
    class C7 {
      construct new(x) { _x = x }
      x { _x }
      static make(y) { this.new(y) }
      +(other) { type.new(_x + other.x) }
      toString { "C7(%(_x))" }
    }
    System.print(C7.make((-5)) + C7.new(1e+21))
    return p
  }
  System.print(f0.call(v54))
}
// expect: 12
