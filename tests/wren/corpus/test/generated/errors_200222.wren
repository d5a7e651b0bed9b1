class Foo {
  construct new() {}
  fail() { helper((-2147483647)) }
  helper(x) { x.nope }
}
System.print("start")
System.print((-2.25))
(1..2).iterate("x") // expect runtime error: Iterator must be a number.
System.print("not reached")
// expect: start
// expect: -2.25
