var gen = Fiber.new {
  for (i in 1..4) Fiber.yield(i * 2)
  return "done"
}
while (!gen.isDone) System.print(gen.call())
var echo = Fiber.new {|first|
  System.print("got %(first)")
  var second = Fiber.yield(first + 1)
  System.print("then %(second)")
  return second * 2
}
System.print(echo.call(6))
System.print(echo.call(1))
System.print(echo.isDone)
var failing = Fiber.new {
  Fiber.abort(42)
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
// expect: 4
// expect: 6
// expect: 8
// expect: done
// expect: got 6
// expect: 7
// expect: then 1
// expect: 2
// expect: true
// expect: 42
// expect: 42
// expect: true
// expect: in other
// expect: back
// expect: inner failed
// expect: outer yield
