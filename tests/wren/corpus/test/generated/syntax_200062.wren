var v28 = ((1e-07.atan(31) << 3) * "ab".count)
var f9 = Fn.new {|p|
  if (true) {
    System.print(v28 is Num ? v28 : "a-b-c")
    var v72 = [0.5]
    System.print(v72 is Num ? v72 : String.fromCodePoint(233))
  } else {
    System.print("else")
  }
  return p
}
System.print(f9.call(v28))
if (false) {
  {
    var v24 = (~10.sign)
    System.print(v28 is Num ? v28 : "<%(1e+21)>")
  }
} else {
  System.print("else")
}
// expect: 0
// expect: é
// expect: 0
// expect: else
