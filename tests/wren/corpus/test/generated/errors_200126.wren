class Foo {
  construct new() {}
  fail() { helper(0.5) }
  helper(x) { x.nope }
}
System.print("start")
System.print((1000 % (-0.1)))
1.min(null) // expect runtime error: Other value must be a number.
System.print("not reached")
// expect: start
// expect: 0.099999999999944
