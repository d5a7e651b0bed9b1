var f = Fiber.new {|v|
  Fiber.yield(v * 2);
  return $"id"
}
System.print(f.call(2))
System.print(f.try())
while (true) {}
