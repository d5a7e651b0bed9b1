var v38 = "nan".indexOf("tab\there")
if ((false && true)) {
  for (i1 in (4..1)) {
    if (i1 == 6) continue
    var w2 = 0
    while (w2 < 3) {
      w2 = w2 + 1
      System.print(v38 is Num ? v38 : "a"[0..1].trim())
      var v36 = 65535
      var v69 = (0...3).map {|x| x * (-1) }.toList
    }
    var w2 = 0
    while (w2 < 3) {
      w2 = w2 + 1
      v38 = ((-3.75) << (((-31) * 255) % 1.5))
      var v58 = 2147483647
    }
    if (i1 > (-3)) break
  }
  var v51 = ("caf\u00e9".indexOf("3.5") ^ 1)
} else {
  System.print("else")
}
var w0 = 0
while (w0 < 1) {
  w0 = w0 + 1
  var v28 = (-1.5).min(3).cbrt
  for (i1 in "abc") {
    if (i1 == 4) continue
    var v40 = 3
    for (i2 in (4..1)) {
      if (i2 == 6) continue
      System.print(v38 is Num ? v38 : "aaa")
      v28 = v28 == v28
      System.print(v40.toString)
      if (i2 > 3) break
    }
    if (i1 > 3) break
  }
  if (("3.5".replace("a", "ab") == "aaa")) {
    for (i2 in [1, 2, 3]) {
      if (i2 == (-3)) continue
      System.print(v28 is Num ? v28 : "Hello World")
      if (i2 > 1) break
    }
  } else {
    System.print("else")
  }
}
System.print(v38 is Num ? v38 : "\u00e9t\u00e9")
System.print(v38.toString)
// expect error line 12
