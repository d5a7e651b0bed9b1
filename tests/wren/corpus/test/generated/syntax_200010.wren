var v43 = ((-1e+21) >> (-255)).clamp(2, (-1000000000000000.0))
{
  var f4 = Fn.new {|p|
    System.print("%(v43)")
    class C8 {
      construct new(x) { _x = x }
      x { _x }
      static make(y) { this.new(y) }
      +(other) { type.new(_x + other.x) }
      toString { "C8(%(_x))" }
    }
    System.print(C8.make(1000000000000000.0) + C8.new((-3.75)))
    return p
  }
  System.print(f4.call(v43))
}
System.print("%(v43)")
// expect: 2
// expect: C8(1e+15)
// expect: 2
// expect: 2
