class Foo {
  construct new() {}
  fail() { helper(1000) }
  helper(x) { x.nope }
}
System.print("start")
System.print((!(false && false) ? 0 : 31.toString.count))
3.bar(1, 2) // expect runtime error: Num does not implement 'bar(_,_)'.
System.print("not reached")
// expect: start
// expect: 0
