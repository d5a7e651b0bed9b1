var v44 = (-(~(~2147483647)))
for (i0 in (4..1)) {
  if (i0 == (-1)) continue
  System.print([v44, v44])
  if (((("aaa" + "line\nbreak") + (-10).toString) == "")) {
    var v88 = "3.5".count
    var v54 = "\u00e9t\u00e9"[-2..-1].replace(",", "1e3")
    var f5 = Fn.new {|p|
      var v57 = 1000000000000000.0
      var v24 = (["Hello World", "a"].contains(5) ? 65535.floor : (!false ? (true ? 123.456 : 4294967296) : 123.456.clamp(65535, (-1000))))
      System.print(v88 is Num ? v88 : "na\u00efve")
      return p
    }
    System.print(f5.call(v44))
  } else {
    System.print("else")
  }
  if (i0 > (-3)) break
}
if (true) {
  for (i1 in []) {
    if (i1 == 2) continue
    var v14 = (-(-0.3333333333333333)).sin
    v44 = "nan".trimEnd()
    System.print(Fn.new { "1e3".indexOf("x,y,z") }.call())
    if (i1 > 1) break
  }
  System.print(Fn.new { 0 }.call())
} else {
  System.print("else")
}
var f6 = Fn.new {|p|
  System.print(v44.toString)
  var v35 = [65535, 1, 123.456]
  v35 = ("-7" * 2).replace("a", "hello").replace(",", "aaa")
  return p
}
System.print(f6.call(v44))
// expect: [-2147483647, -2147483647]
// expect: else
// expect: 0
// expect: -2147483647
// expect: -2147483647
