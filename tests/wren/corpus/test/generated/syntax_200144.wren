var v55 = 10
var w0 = 0
while (w0 < 0) {
  w0 = w0 + 1
  var v67 = " 42 ".trim()
  for (i1 in [1, 2, 3]) {
    if (i1 == 4) continue
    System.print(v67 is Num ? v67 : ("caf\u00e9".split(" ").join("|").trimStart() + "x,y,z"[-2..-1]))
    System.print(v67.toString)
    if (i1 > 0) break
  }
}
System.print(v55.toString)
for (i0 in [1, 2, 3]) {
  if (i0 == 4) continue
  var w1 = 0
  while (w1 < 1) {
    w1 = w1 + 1
    System.print(Fn.new { "wren" }.call())
    System.print(v55 is Num ? v55 : String.fromCodePoint(128512))
    if (true) {
      System.print(v55.toString)
      var v62 = ((2..1).toList + [0])
    } else {
      System.print("else")
    }
  }
  if (i0 > 0) break
}
class C6 {
  construct new(x) { _x = x }
  x { _x }
  static make(y) { this.new(y) }
  +(other) { type.new(_x + other.x) }
  toString { "C6(%(_x))" }
}
System.print(C6.make(65535) + C6.new(2.25))
var w0 = 0
while (w0 < 3) {
  w0 = w0 + 1
  var v49 = "\u00e9t\u00e9"
}
var v24 = (5..0).toList
System.print("%(v24)")
// expect error line 38
