class Foo {
  construct new() {}
  fail() { helper(1000000000000000.0) }
  helper(x) { x.nope }
}
System.print("start")
System.print((-"3.5".indexOf("3.5")))
Fiber.new {}.call().call() // expect runtime error: Null does not implement 'call()'.
System.print("not reached")
// expect: start
// expect: -0
