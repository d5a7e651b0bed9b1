class Foo {
  construct new() {}
  fail() { helper(10) }
  helper(x) { x.nope }
}
System.print("start")
System.print((((~(-31)) * 1000) | "  pad  ".count))
3.bar(1, 2) // expect runtime error: Num does not implement 'bar(_,_)'.
System.print("not reached")
// expect: start
// expect: 30007
