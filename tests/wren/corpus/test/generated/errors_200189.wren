class Foo {
  construct new() {}
  fail() { helper((-4294967296)) }
  helper(x) { x.nope }
}
System.print("start")
System.print("hello".count)
Fiber.abort("stop") // expect runtime error: stop
System.print("not reached")
// expect: start
// expect: 5
