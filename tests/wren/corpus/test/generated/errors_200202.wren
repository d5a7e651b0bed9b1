class Foo {
  construct new() {}
  fail() { helper(10) }
  helper(x) { x.nope }
}
System.print("start")
System.print((~(-1e+21)).min(123.456))
1.atan("x") // expect runtime error: x value must be a number.
System.print("not reached")
// expect: start
// expect: 123.456
