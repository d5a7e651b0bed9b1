var v13 = "0x1f".split(",").join("|").trimEnd()
for (i0 in 0..3) {
  if (i0 == 2) continue
  System.print(v13 is Num ? v13 : "3.5")
  class C0 {
    construct new(x) { _x = x }
    x { _x }
    static make(y) { this.new(y) }
    +(other) { type.new(_x + other.x) }
    toString { "C0(%(_x))" }
  }
  System.print(C0.make(16) + C0.new((-255)))
  var v79 = " 42 "
  if (i0 > 5) break
}
var v23 = ["3.5", 7, 255]
System.print(Fn.new { ((-"\u00e9t\u00e9".indexOf("a-b-c")) << 4294967296) }.call())
if (16.min(255).max(2.25).isInfinity) {
  class C5 {
    construct new(x) { _x = x }
    x { _x }
    static make(y) { this.new(y) }
    +(other) { type.new(_x + other.x) }
    toString { "C5(%(_x))" }
  }
  System.print(C5.make(1000) + C5.new((-123.456)))
  var f5 = Fn.new {|p|
    var v74 = 0.1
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
  System.print(f5.call(v23))
} else {
  System.print("else")
}
// expect: 3.5
// expect: C0(-239)
// expect: 3.5
// expect: C0(-239)
// expect: 3.5
// expect: C0(-239)
// expect: 1
// expect: else
