var base = 9
var fns = []
for (i in 1..2) fns.add(Fn.new { i * i - base })
for (f in fns) System.print(f.call())
var counter = Fn.new {
  var count = 0
  return Fn.new { count = count + 4 }
}.call()
System.print(counter.call())
System.print(counter.call())
var adder = Fn.new {|a, b| a + b }
System.print(adder.call((-1), 1000))
System.print(adder.arity)
var compose = Fn.new {|f, g| Fn.new {|x| f.call(g.call(x)) } }
System.print(compose.call(Fn.new {|x| x + 1 }, Fn.new {|x| x * 3 }).call(3))
var i = 0
while (i < 8) {
  i = i + 1
  if (i == 4) continue
  if (i > 5) break
  System.write(i)
}
System.print()
// expect: -8
// expect: -5
// expect: 4
// expect: 8
// expect: 999
// expect: 2
// expect: 10
// expect: 1235
