var v81 = (("tab\there" + "aaa") * 3).bytes.toList
System.print(v81.toString)
class C5 {
  construct new(x) { _x = x }
  x { _x }
  static make(y) { this.new(y) }
  +(other) { type.new(_x + other.x) }
  toString { "C5(%(_x))" }
}
System.print(C5.make((-3)) + C5.new((-1)))
var v85 = 4294967296.cbrt
class C3 {
  construct new(x) { _x = x }
  x { _x }
  static make(y) { this.new(y) }
  +(other) { type.new(_x + other.x) }
  toString { "C3(%(_x))" }
}
System.print(C3.make((-2)) + C3.new((-65535)))
for (i0 in 0..3) {
  if (i0 == 2) continue
  var v28 = (-3.75).clamp((-7), (-1))
  var v37 = ("<%("snow\u2603man")>" * 1)
  System.print(v37 is Num ? v37 : "na\u00efve")
  if (i0 > 1) break
}
if (("<%(([4294967296, 2.25] * 1))>" == "<%([])>")) {
  System.print([v81, v81])
  var v12 = "wren".indexOf("0x1f")
  for (i1 in 0..3) {
    if (i1 == 3) continue
    var v98 = "12".replace("l", "a").codePoints.toList
    System.print(v85)
    if (i1 > 2) break
  }
} else {
  System.print("else")
}
var f0 = Fn.new {|p|
  {
    for (i2 in (4..1)) {
      if (i2 == (-2)) continue
      v81 = " 42 ".count
      if (i2 > (-3)) break
    }
  }
  System.print(v85 is Num ? v85 : "0x1f")
  return p
}
System.print(f0.call(v85))
// expect: [116, 97, 98, 9, 104, 101, 114, 101, 97, 97, 97, 116, 97, 98, 9, 104, 101, 114, 101, 97, 97, 97, 116, 97, 98, 9, 104, 101, 114, 101, 97, 97, 97]
// expect: C5(-4)
// expect: C3(-65537)
// expect: naïve
// expect: naïve
// expect: naïve
// expect: else
// expect: 1625.4986772154
// expect: 1625.4986772154
