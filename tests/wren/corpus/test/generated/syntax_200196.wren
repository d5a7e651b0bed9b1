var v9 = (false ? (-16).min((~65535)) : 4294967296)
var w0 = 0
while (w0 < 3) {
  w0 = w0 + 1
  var f7 = Fn.new {|p|
    v9 = ("nan" + "<%(Num)>")
    var w2 = 0
    while (w2 < 2) {
      w2 = w2 + 1
      v9 = "abc"
      v9 = 65535.clamp(16, 255).max(2.25).clamp((-4294967295), (-0.5))
      v9 = v9 == v9
    }
    return p
  }
  System.print(f7.call(v9))
}
System.print(Fn.new { ("line\nbreak" + (("a-b-c" + "12") + ("0x1f" * 0))) }.call())
// expect: 4294967296
// expect: true
// expect: true
// expect: line
// expect: breaka-b-c12
