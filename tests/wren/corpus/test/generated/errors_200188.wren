class Foo {
  construct new() {}
  fail() { helper(1e-07) }
  helper(x) { x.nope }
}
System.print("start")
System.print(10)
Fiber.abort("stop") // expect runtime error: stop
System.print("not reached")
// expect: start
// expect: 10
