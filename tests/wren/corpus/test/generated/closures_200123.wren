var base = 4
var fns = []
for (i in 1..3) fns.add(Fn.new { i + base })
for (f in fns) System.print(f.call())
var counter = Fn.new {
  var count = 0
  return Fn.new { count = count + 2 }
}.call()
System.print(counter.call())
System.print(counter.call())
var adder = Fn.new {|a, b| a + b }
System.print(adder.call(10, (-1000000000000000.0)))
System.print(adder.arity)
var compose = Fn.new {|f, g| Fn.new {|x| f.call(g.call(x)) } }
System.print(compose.call(Fn.new {|x| x + 1 }, Fn.new {|x| x * 3 }).call(5))
var i = 0
while (i < 7) {
  i = i + 1
  if (i == 3) continue
  if (i > 4) break
  System.write(i)
}
System.print()
// expect: 5
// expect: 6
// expect: 7
// expect: 2
// expect: 4
// expect: -9.9999999999999e+14
// expect: 2
// expect: 16
// expect: 124
