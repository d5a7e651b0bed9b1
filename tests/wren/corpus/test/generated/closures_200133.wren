var base = 1
var fns = []
for (i in 1..3) fns.add(Fn.new { i * i - base })
for (f in fns) System.print(f.call())
var counter = Fn.new {
  var count = 0
  return Fn.new { count = count + 1 }
}.call()
System.print(counter.call())
System.print(counter.call())
var adder = Fn.new {|a, b| a + b }
System.print(adder.call((-0.1), 255))
System.print(adder.arity)
var compose = Fn.new {|f, g| Fn.new {|x| f.call(g.call(x)) } }
System.print(compose.call(Fn.new {|x| x + 1 }, Fn.new {|x| x * 3 }).call(5))
var i = 0
while (i < 5) {
  i = i + 1
  if (i == 1) continue
  if (i > 2) break
  System.write(i)
}
System.print()
// expect: 0
// expect: 3
// expect: 8
// expect: 1
// expect: 2
// expect: 254.9
// expect: 2
// expect: 16
// expect: 2
