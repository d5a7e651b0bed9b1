var gen = Fiber.new {
  for (i in 1..3) Fiber.yield(i * 2)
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
System.print(echo.call(4))
System.print(echo.isDone)
var failing = Fiber.new {
  [1][5]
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
// expect: done
// expect: got 3
// expect: 4
// expect: then 4
// expect: 8
// expect: true
// expect: Subscript out of bounds.
// expect: Subscript out of bounds.
// expect: true
// expect: in other
// expect: back
// expect: inner failed
// expect: outer yield
