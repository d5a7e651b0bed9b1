class Foo {
  construct new() {}
  fail() { helper(10) }
  helper(x) { x.nope }
}
System.print("start")
System.print("hello".indexOf(" 42 "))
[1, 2][-3] // expect runtime error: Subscript out of bounds.
System.print("not reached")
// expect: start
// expect: -1
