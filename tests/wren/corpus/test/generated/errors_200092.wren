class Foo {
  construct new() {}
  fail() { helper((-1000)) }
  helper(x) { x.nope }
}
System.print("start")
System.print((-31))
2.pow("2") // expect runtime error: Power value must be a number.
System.print("not reached")
// expect: start
// expect: -31
