class Foo {
  construct new() {}
  fail() { helper((-2.25)) }
  helper(x) { x.nope }
}
System.print("start")
System.print((("line\nbreak" == "  pad  ".trimEnd()) ? 1e+21 : ((-0.5) << 0.5)))
1.atan("x") // expect runtime error: x value must be a number.
System.print("not reached")
// expect: start
// expect: 0
