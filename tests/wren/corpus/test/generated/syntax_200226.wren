var v75 = "<%(("caf\u00e9".count >> (-2147483647).sign))>"
System.print(Fn.new { (1e-07 / (1.5.isInteger ? 5.round : (true ? (-1000) : 0.1))) }.call())
System.print("%(v75)")
System.print(v75 is Num ? v75 : "snow\u2603man".count.toString)
for (i0 in 0..3) {
  if (i0 == 3) continue
  class C3 {
    construct new(x) { _x = x }
    x { _x }
    static make(y) { this.new(y) }
    +(other) { type.new(_x + other.x) }
    toString { "C3(%(_x))" }
  }
  System.print(C3.make((-255)) + C3.new(1e+21))
  System.print(v75 is Num ? v75 : "snow\u2603man".count.round.toString)
  if (i0 > (-1)) break
}
var w0 = 0
while (w0 < 2) {
  w0 = w0 + 1
  var f6 = Fn.new {|p|
    v75 = v75 == v75
    System.print(v75 is Num ? v75 : ("\u00e9t\u00e9" * 2))
    return p
  }
  System.print(f6.call(v75))
}
// expect: -1e-10
// expect: <0>
// expect: 8
// expect: C3(1e+21)
// expect: 8
// expect: étéété
// expect: <0>
// expect: étéété
// expect: true
