var base = 4
var fns = []
for (i in 1..1) fns.add(Fn.new { i + base })
for (f in fns) System.print(f.call())
var counter = Fn.new {
  var count = 0
  return Fn.new { count = count + 2 }
}.call()
System.print(counter.call())
System.print(counter.call())
var adder = Fn.new {|a, b| a + b }
System.print(adder.call(1e-07, 3.75))
System.print(adder.arity)
var compose = Fn.new {|f, g| Fn.new {|x| f.call(g.call(x)) } }
System.print(compose.call(Fn.new {|x| x + 1 }, Fn.new {|x| x * 3 }).call(2))
var i = 0
while (i < 6) {
  i = i + 1
  if (i == 4) continue
  if (i > 0) break
  System.write(i)
}
System.print()
// expect: 5
// expect: 2
// expect: 4
// expect: 3.7500001
// expect: 2
// expect: 7
// expect: 
