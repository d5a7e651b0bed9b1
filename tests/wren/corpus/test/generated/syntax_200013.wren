var v55 = "ab"[0...0].codePoints.toList
{
  var f6 = Fn.new {|p|
    {
      var v7 = "-7"[0...0]
    }
    class C5 {
      construct new(x) { _x = x }
      x { _x }
      static make(y) { this.new(y) }
      +(other) { type.new(_x + other.x) }
      toString { "C5(%(_x))" }
    }
    System.print(C5.make(1) + C5.new(3.75))
    return p
  }
  System.print(f6.call(v55))
}
v55 = v55 == v55
// expect: C5(4.75)
// expect: []
