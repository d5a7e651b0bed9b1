class Foo {
  construct new() {}
  fail() { helper((-1e-07)) }
  helper(x) { x.nope }
}
System.print("start")
System.print(("a-b-c".count << (-3.75)).atan((-4294967295)))
[1] * 1.5 // expect runtime error: Count must be a non-negative integer.
System.print("not reached")
// expect: start
// expect: 3.1415926535898
