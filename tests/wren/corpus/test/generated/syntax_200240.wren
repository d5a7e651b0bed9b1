var v77 = (String.fromCodePoint(97) * 3)
System.print(v77 is Num ? v77 : ("snow\u2603man" + 3.toString.trim()))
System.print(v77.toString)
var w0 = 0
while (w0 < 0) {
  w0 = w0 + 1
  v77 = ((-2) + (-4294967296))
  System.print(v77 is Num ? v77 : "wren"[-2..-1])
  var f4 = Fn.new {|p|
    System.print(v77 is Num ? v77 : [(-10)].where {|x| x is Num && x > (-2) }.toList.where {|x| x is Num && x > 4 }.toList.join(","))
    if ((("1e3"[0..1] + "snow\u2603man".replace("l", "caf\u00e9")) == ("abc".split("a").join("|") * 2))) {
      System.print(v77 is Num ? v77 : String.fromCodePoint(65))
      System.print(v77 is Num ? v77 : "<%((((-1)..4).toList + ([] + [])))>")
    } else {
      System.print("else")
    }
    for (i2 in "abc") {
      if (i2 == 5) continue
      var v6 = "na\u00efve"
      System.print(v6)
      var v97 = "nan"
      if (i2 > 3) break
    }
    return p
  }
  System.print(f4.call(v77))
}
{
  for (i1 in 0..3) {
    if (i1 == 3) continue
    System.print(v77 is Num ? v77 : "nan")
    if (i1 > 1) break
  }
  class C3 {
    construct new(x) { _x = x }
    x { _x }
    static make(y) { this.new(y) }
    +(other) { type.new(_x + other.x) }
    toString { "C3(%(_x))" }
  }
  System.print(C3.make((-5)) + C3.new((-5)))
  System.print(v77 is Num ? v77 : String.fromCodePoint(65))
}
// expect: snow☃man3
// expect: aaa
// expect: nan
// expect: nan
// expect: nan
// expect: C3(-10)
// expect: A
