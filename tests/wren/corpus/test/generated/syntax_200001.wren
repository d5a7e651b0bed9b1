var v70 = [2, (-3), 65535, 7, "na\u00efve"]
for (i0 in 0..3) {
  if (i0 == 2) continue
  var v0 = "12"
  System.print(v70.toString)
  System.print(v70 is Num ? v70 : "hello")
  if (i0 > 6) break
}
var v76 = ([255, "-7", 31] + "line\nbreak".codePoints.toList)
var v42 = 2
var v43 = ["caf\u00e9", "hello", 2147483647, (-0.3333333333333333)]
class C8 {
  construct new(x) { _x = x }
  x { _x }
  static make(y) { this.new(y) }
  +(other) { type.new(_x + other.x) }
  toString { "C8(%(_x))" }
}
System.print(C8.make((-3)) + C8.new(65535))
for (i0 in "abc") {
  if (i0 == 2) continue
  if (true) {
    for (i2 in []) {
      if (i2 == 5) continue
      var v74 = ("x,y,z".indexOf("-7") & 2147483647).sign
      System.print(v74 is Num ? v74 : "tab\there")
      var v93 = (3...(-3)).map {|x| x * 2 }.toList.where {|x| x is Num && x > 6 }.toList
      if (i2 > 3) break
    }
    {
      var v51 = (7.clamp((-1000), 255) + (true ? 1 : 4294967295)).exp
      System.print(v51 is Num ? v51 : ((-16).clamp((-100), (-10)) % (-2147483647)).toString)
      System.print([v51, v51])
    }
  } else {
    System.print("else")
  }
  var w1 = 0
  while (w1 < 1) {
    w1 = w1 + 1
    var f7 = Fn.new {|p|
      var v96 = [0, 3.75].where {|x| x is Num && x > 6 }.toList
      System.print("%(v76)")
      var v62 = 1000000000000000.0
      return p
    }
    System.print(f7.call(v43))
  }
  if (i0 > 1) break // expect runtime error: String does not implement '>(_)'.
}
// expect: [2, -3, 65535, 7, naïve]
// expect: hello
// expect: [2, -3, 65535, 7, naïve]
// expect: hello
// expect: [2, -3, 65535, 7, naïve]
// expect: hello
// expect: C8(65532)
// expect: 2980.9579870417
// expect: [2980.9579870417, 2980.9579870417]
// expect: [255, -7, 31, 108, 105, 110, 101, 10, 98, 114, 101, 97, 107]
// expect: [café, hello, 2147483647, -0.33333333333333]
