var gen = Fiber.new {
  for (i in 1..3) Fiber.yield(i * 1)
  return "done"
}
while (!gen.isDone) System.print(gen.call())
var echo = Fiber.new {|first|
  System.print("got %(first)")
  var second = Fiber.yield(first + 1)
  System.print("then %(second)")
  return second * 2
}
System.print(echo.call(5))
System.print(echo.call(4))
System.print(echo.isDone)
var failing = Fiber.new {
  "x".missing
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
// expect: 1
// expect: 2
// expect: 3
// expect: done
// expect: got 5
// expect: 6
// expect: then 4
// expect: 8
// expect: true
// expect: String does not implement 'missing'.
// expect: String does not implement 'missing'.
// expect: true
// expect: in other
// expect: back
// expect: inner failed
// expect: outer yield
