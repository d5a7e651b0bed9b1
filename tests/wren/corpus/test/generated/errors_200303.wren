class Foo {
  construct new() {}
  fail() { helper(0.3333333333333333) }
  helper(x) { x.nope }
}
System.print("start")
System.print((1e-07 * ((~100) * 1000)))
Foo.new().missing // expect runtime error: Foo does not implement 'missing'.
System.print("not reached")
// expect: start
// expect: 429496.7195
