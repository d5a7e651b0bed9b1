var v49 = []
var w0 = 0
while (w0 < 3) {
  w0 = w0 + 1
  var v63 = [(-4294967295)]
  var v2 = "x,y,z".replace("a", "caf\u00e9")
}
for (i0 in 0..3) {
  if (i0 == (-3)) continue
  var v21 = String.fromCodePoint(233)
  if (i0 > (-3)) break
}
{
  var f9 = Fn.new {|p|
    System.print(v49 is Num ? v49 : "12")
    if (("abc".codePoints.toList is Bool)) {
      System.print(v49 is Num ? v49 : ("3.5".bytes.toList.join(" - ") * 1))
      var v48 = 0.1
      System.print(v49.toString)
    } else {
      System.print("else")
    }
    return p
  }
  System.print(f9.call(v49))
  var f4 = Fn.new {|p|
    for (i2 in []) {
      if (i2 == (-3)) continue
      System.print(v49.toString)
      var v73 = (-1e+21).toString.bytes.toList
      if (i2 > 4) break
    }
    for (i2 in 0..3) {
      if (i2 == 1) continue
      System.print(v49)
      var v44 = (3...1).map {|x| x * (-3) }.toList
      if (i2 > 5) break
    }
    class C0 {
      construct new(x) { _x = x }
      x { _x }
      static make(y) { this.new(y) }
      +(other) { type.new(_x + other.x) }
      toString { "C0(%(_x))" }
    }
    System.print(C0.make(1e-07) + C0.new(31))
    return p
  }
  System.print(f4.call(v49))
  {
    class C4 {
      construct new(x) { _x = x }
      x { _x }
      static make(y) { this.new(y) }
      +(other) { type.new(_x + other.x) }
      toString { "C4(%(_x))" }
    }
    System.print(C4.make(255) + C4.new((-4294967295)))
  }
}
if (((-5.atan(0.5)) >= (-1000))) {
  var f5 = Fn.new {|p|
    var w2 = 0
    while (w2 < 0) {
      w2 = w2 + 1
      var v21 = [16, (-4294967295), (-4294967295), "nan", 0][1..-1]
      System.print([v21, v21])
    }
    var f8 = Fn.new {|p|
      var v56 = (4...0).map {|x| x * 1 }.toList[0..-1].where {|x| x is Num && x > 4 }.toList
      System.print(v56 is Num ? v56 : "<%((-123.456).toString.replace("l", "\u00e9t\u00e9"))>")
      return p
    }
    System.print(f8.call(v49))
    {
      var v38 = ((1e-07 != 7) ? (-2147483647) : 2.25).toString
    }
    return p
  }
  System.print(f5.call(v49))
  class C0 {
    construct new(x) { _x = x }
    x { _x }
    static make(y) { this.new(y) }
    +(other) { type.new(_x + other.x) }
    toString { "C0(%(_x))" }
  }
  System.print(C0.make(1000) + C0.new((-5)))
  System.print(Fn.new { null }.call())
} else {
  System.print("else")
}
var w0 = 0
while (w0 < 2) {
  w0 = w0 + 1
  {
    System.print(v49 is Num ? v49 : "caf\u00e9".replace(" ", "  pad  "))
    var v86 = (-0.3333333333333333)
  }
}
var f0 = Fn.new {|p|
  {
    var w2 = 0
    while (w2 < 0) {
      w2 = w2 + 1
      var v56 = "".trimStart().trimStart().codePoints.toList
    }
    var w2 = 0
    while (w2 < 3) {
      w2 = w2 + 1
      var v44 = ["12", 1000000000000000.0, 100]
      v49 = ("-7".bytes.toList * 1).join(",")
      System.print(v49 is Num ? v49 : "nan")
    }
    var v2 = ["  pad  ", 1.5, 5]
  }
  if (!false) {
    class C7 {
      construct new(x) { _x = x }
      x { _x }
      static make(y) { this.new(y) }
      +(other) { type.new(_x + other.x) }
      toString { "C7(%(_x))" }
    }
    System.print(C7.make(0.5) + C7.new(4294967296))
  } else {
    System.print("else")
  }
  System.print(Fn.new { null }.call())
  return p
}
System.print(f0.call(v49))
class C0 {
  construct new(x) { _x = x }
  x { _x }
  static make(y) { this.new(y) }
  +(other) { type.new(_x + other.x) }
  toString { "C0(%(_x))" }
}
System.print(C0.make(65535) + C0.new(4294967295))
// expect error line 93
// expect error line 108
