var v14 = "na\u00efve".codePoints.toList
var w0 = 0
while (w0 < 3) {
  w0 = w0 + 1
  for (i1 in "abc") {
    if (i1 == (-1)) continue
    if (["line\nbreak", 100].contains(123.456)) {
      System.print(v14 is Num ? v14 : ("hello"[0..1] + "abc"))
      var v8 = ("<%(true)>".split(" ").join("|") * 3)
      System.print(v14)
    } else {
      System.print("else")
    }
    if (i1 > (-2)) break // expect runtime error: String does not implement '>(_)'.
  }
  var v21 = [(-0.1)]
}
var v42 = (-1.5).clamp(0.3333333333333333, 255)
{
  var v69 = ("a".startsWith("\u00e9t\u00e9") ? (~(~65535)) : (!false ? (0.5 + 255) : 3.75))
  v69 = ""[1]
}
class C7 {
  construct new(x) { _x = x }
  x { _x }
  static make(y) { this.new(y) }
  +(other) { type.new(_x + other.x) }
  toString { "C7(%(_x))" }
}
System.print(C7.make(123.456) + C7.new(1e-07))
var v69 = ["-7", 0.1]
var v32 = [7, "wren", 1.5, "  pad  "][1..-1]
// expect: else
