class Foo {
  construct new() {}
  fail() { helper((-3.75)) }
  helper(x) { x.nope }
}
System.print("start")
System.print((~((1e+21 ^ 3.75) ^ (-(-4294967296)))))
1 + "a" // expect runtime error: Right operand must be a number.
System.print("not reached")
// expect: start
// expect: 4294967292
