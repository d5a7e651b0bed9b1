class Foo {
  construct new() {}
  fail() { helper(16) }
  helper(x) { x.nope }
}
System.print("start")
System.print(0.1)
Fiber.new {}.call().call() // expect runtime error: Null does not implement 'call()'.
System.print("not reached")
// expect: start
// expect: 0.1
