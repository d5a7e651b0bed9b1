class Foo {
  construct new() {}
  fail() { helper(4294967296) }
  helper(x) { x.nope }
}
System.print("start")
System.print((true ? (-3.75).max((-16)).min(0.3333333333333333.min((-7))) : ((-100) & (true ? 10 : 0.5))))
Foo.bar // expect runtime error: Foo metaclass does not implement 'bar'.
System.print("not reached")
// expect: start
// expect: -7
