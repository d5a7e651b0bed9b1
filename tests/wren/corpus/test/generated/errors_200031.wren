class Foo {
  construct new() {}
  fail() { helper((-0.5)) }
  helper(x) { x.nope }
}
System.print("start")
System.print("abc".count)
Num.fromString(3) // expect runtime error: Argument must be a string.
System.print("not reached")
// expect: start
// expect: 3
