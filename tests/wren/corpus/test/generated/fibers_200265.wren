var gen = Fiber.new {
  for (i in 1..1) Fiber.yield(i * 3)
  return "done"
}
while (!gen.isDone) System.print(gen.call())
var echo = Fiber.new {|first|
  System.print("got %(first)")
  var second = Fiber.yield(first + 1)
  System.print("then %(second)")
  return second * 2
}
System.print(echo.call(3))
System.print(echo.call((-3)))
System.print(echo.isDone)
var failing = Fiber.new {
  null.foo
}
System.print(failing.try())
System.print(failing.error)
System.print(failing.isDone)
var main = Fiber.current
var other = Fiber.new {
  System.print("in other")
  main.transfer("back")
}
System.print(other.transfer())
var nested = Fiber.new {
  var inner = Fiber.new { Fiber.abort("inner failed") }
  System.print(inner.try())
  Fiber.yield("outer yield")
}
System.print(nested.call())
// expect: 3
// expect: done
// expect: got 3
// expect: 4
// expect: then -3
// expect: -6
// expect: true
// expect: Null does not implement 'foo'.
// expect: Null does not implement 'foo'.
// expect: true
// expect: in other
// expect: back
// expect: inner failed
// expect: outer yield
