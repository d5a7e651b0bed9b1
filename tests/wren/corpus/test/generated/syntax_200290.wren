var v13 = [(-10), (-0.5), 4294967296]
System.print(v13)
var w0 = 0
while (w0 < 3) {
  w0 = w0 + 1
  System.print(v13 is Num ? v13 : (~2.25).toString.split("ab").join("|"))
  var v5 = (-255).min(0).pow(("3.5".indexOf("hello") % (~65535)))
}
// expect: [-10, -0.5, 4294967296]
// expect: 4294967293
// expect: 4294967293
// expect: 4294967293
