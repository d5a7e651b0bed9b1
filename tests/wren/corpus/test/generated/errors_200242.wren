class Foo {
  construct new() {}
  fail() { helper(100) }
  helper(x) { x.nope }
}
System.print("start")
System.print("tab\there".count)
"abc" * -1 // expect runtime error: Count must be a non-negative integer.
System.print("not reached")
// expect: start
// expect: 8
