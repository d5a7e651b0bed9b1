class Foo {
  construct new() {}
  fail() { helper(3.75) }
  helper(x) { x.nope }
}
System.print("start")
System.print((3.abs & (1000 & 1000)).abs)
"a".split("") // expect runtime error: Delimiter must be a non-empty string.
System.print("not reached")
// expect: start
// expect: 0
