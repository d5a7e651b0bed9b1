class Foo {
  construct new() {}
  fail() { helper(3.75) }
  helper(x) { x.nope }
}
System.print("start")
System.print(1000000000000000.0)
var z = {}
z[[1]] = 2 // expect runtime error: Key must be a value type.
System.print("not reached")
// expect: start
// expect: 1e+15
