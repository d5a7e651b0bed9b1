class Foo {
  construct new() {}
  fail() { helper(4294967295) }
  helper(x) { x.nope }
}
System.print("start")
System.print(2)
[1, 2][1.5] // expect runtime error: Subscript must be an integer.
System.print("not reached")
// expect: start
// expect: 2
