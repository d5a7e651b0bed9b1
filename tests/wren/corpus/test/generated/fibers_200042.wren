var gen = Fiber.new {
  for (i in 1..1) Fiber.yield(i * 2)
  return "done"
}
while (!gen.isDone) System.print(gen.call())
var echo = Fiber.new {|first|
  System.print("got %(first)")
  var second = Fiber.yield(first + 1)
  System.print("then %(second)")
  return second * 2
}
System.print(echo.call(0))
System.print(echo.call(6))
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
// expect: 2
// expect: done
// expect: got 0
// expect: 1
// expect: then 6
// expect: 12
// expect: true
// expect: Null does not implement 'foo'.
// expect: Null does not implement 'foo'.
// expect: true
// expect: in other
// expect: back
// expect: inner failed
// expect: outer yield
