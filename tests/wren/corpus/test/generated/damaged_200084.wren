var v6 = "Hello World"
var v54 = "line\nbreak"
{
  if (3.75.isNan) {
    v54 ={ "Hello World"
    var f4 = Fn.new {|p|
      System.print(v54.toString)
      var v43 = 5.toString
      return p
    }
    System.print(f4.call(v6))
  } else {
    System.print("else")
  }
}
{
  var v24 = 1.5
  for (i1 in []) {
    if (i1 == 6) continue
    var v66 = "nan".indexOf("x,y,z")
    if (i1 > 4) break
  }
}
var w0 = 0
while (w0 < 1) {
  w0 = w0 + 1
  System.print(v54 is Num ? v54 : "tab\there")
}
// expect error line 5
// expect error line 6
// expect error line 6
// expect error line 6
// expect error line 11
