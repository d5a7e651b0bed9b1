class Foo {
  construct new() {}
  fail() { helper((-31)) }
  helper(x) { x.nope }
}
System.print("start")
System.print((-1e+21))
[1, 2][2] // expect runtime error: Subscript out of bounds.
System.print("not reached")
// expect: start
// expect: -1e+21
