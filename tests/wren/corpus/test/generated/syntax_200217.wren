var v64 = "snow\u2603man"
var v48 = 0.5
System.print("%(v48)")
System.print(Fn.new { 255 }.call())
{
  if (true) {
    for (i2 in [1, 2, 3]) {
      if (i2 == 4) continue
      var v71 = (-4294967295).sign
      if (i2 > 4) break
    }
    v48 = v48 == v48
  } else {
    System.print("else")
  }
  var v2 = ("snow\u2603man" * 2)
  System.print(Fn.new { (-1) }.call())
}
// expect: 0.5
// expect: 255
// expect: -1
