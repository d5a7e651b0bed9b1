var base = 0
var fns = []
for (i in 1..4) fns.add(Fn.new { i + base })
for (f in fns) System.print(f.call())
var counter = Fn.new {
  var count = 0
  return Fn.new { count = count + 1 }
}.call()
System.print(counter.call())
System.print(counter.call())
var adder = Fn.new {|a, b| a + b }
System.print(adder.call(2, 2147483647))
System.print(adder.arity)
var compose = Fn.new {|f, g| Fn.new {|x| f.call(g.call(x)) } }
System.print(compose.call(Fn.new {|x| x + 1 }, Fn.new {|x| x * 3 }).call(8))
var i = 0
while (i < 1) {
  i = i + 1
  if (i == 8) continue
  if (i > 4) break
  System.write(i)
}
System.print()
// expect: 1
// expect: 2
// expect: 3
// expect: 4
// expect: 1
// expect: 2
// expect: 2147483649
// expect: 2
// expect: 25
// expect: 1
