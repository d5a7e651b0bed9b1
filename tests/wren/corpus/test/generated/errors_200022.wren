class Foo {
  construct new() {}
  fail() { helper(1000000000000000.0) }
  helper(x) { x.nope }
}
System.print("start")
System.print(((~(-0)) + (~(-3).min((-5)))))
Fiber.abort("stop") // expect runtime error: stop
System.print("not reached")
// expect: start
// expect: 4294967299
