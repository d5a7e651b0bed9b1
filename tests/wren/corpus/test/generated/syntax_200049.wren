var v60 = [10, "  pad  ", 4294967295].where {|x| x is Num && x > 0 }.toList
if (false) {
  System.print(v60 is Num ? v60 : (" 42 " + "wren"))
  if (true) {
    v60 = (true ? 65535 : 0.1).pow(100).round
    var w2 = 0
    while (w2 < 2) {
      w2 = w2 + 1
      var v52 = 123.456
      System.print(v60)
      v52 = v52 == v52
    }
    {
      System.print(v60)
    }
  } else {
    System.print("else")
  }
} else {
  System.print("else")
}
System.print("%(v60)")
var v89 = ["wren", (-100), "\u00e9t\u00e9", "0x1f", (-5)]
var v18 = ((-(~65535)) + ((-(-2147483647)) << (-1.5)))
System.print(v18 is Num ? v18 : "x,y,z")
// expect: else
// expect: [10, 4294967295]
// expect: -4294901760
