var base = 1
var fns = []
for (i in 1..3) fns.add(Fn.new { i * i - base })
for (f in fns) System.print(f.call())
var counter = Fn.new {
  var count = 0
  return Fn.new { count = count + 4 }
}.call()
System.print(counter.call())
System.print(counter.call())
var adder = Fn.new {|a, b| a + b }
System.print(adder.call((-1.5), 1.5))
System.print(adder.arity)
var compose = Fn.new {|f, g| Fn.new {|x| f.call(g.call(x)) } }
System.print(compose.call(Fn.new {|x| x + 1 }, Fn.new {|x| x * 3 }).call(2))
var i = 0
while (i < 8) {
  i = i + 1
  if (i == 7) continue
  if (i > 2) break
  System.write(i)
}
System.print()
// expect: 0
// expect: 3
// expect: 8
// expect: 4
// expect: 8
// expect: 0
// expect: 2
// expect: 7
// expect: 12
