class Foo {
  construct new() {}
  fail() { helper(0.5) }
  helper(x) { x.nope }
}
System.print("start")
System.print("\u00e9t\u00e9".indexOf("aaa").clamp(1000000000000000.0, 0))
Fiber.new {}.call().call() // expect runtime error: Null does not implement 'call()'.
System.print("not reached")
// expect: start
// expect: 1e+15
