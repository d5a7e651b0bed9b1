class Foo {
  construct new() {}
  fail() { helper((-5)) }
  helper(x) { x.nope }
}
System.print("start")
System.print((false ? 65535.pow("3.5".indexOf("nan")) : "caf\u00e9".indexOf("12")))
Foo.new().missing // expect runtime error: Foo does not implement 'missing'.
System.print("not reached")
// expect: start
// expect: -1
