class Foo {
  construct new() {}
  fail() { helper(0.3333333333333333) }
  helper(x) { x.nope }
}
System.print("start")
System.print((2.25 + (~(~(-1000)))))
1.min(null) // expect runtime error: Other value must be a number.
System.print("not reached")
// expect: start
// expect: 4294966298.25
