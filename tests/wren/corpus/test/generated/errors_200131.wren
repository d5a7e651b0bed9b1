class Foo {
  construct new() {}
  fail() { helper(255) }
  helper(x) { x.nope }
}
System.print("start")
System.print(((" 42 ".count >= 0) ? 10 : "ab".indexOf("hello")))
"abc"[10] // expect runtime error: Subscript out of bounds.
System.print("not reached")
// expect: start
// expect: 10
