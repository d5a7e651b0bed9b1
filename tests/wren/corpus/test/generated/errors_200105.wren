class Foo {
  construct new() {}
  fail() { helper(2) }
  helper(x) { x.nope }
}
System.print("start")
System.print((-1e-07).clamp(1, 2.25))
String.fromCodePoint(-1) // expect runtime error: Code point cannot be negative.
System.print("not reached")
// expect: start
// expect: 1
