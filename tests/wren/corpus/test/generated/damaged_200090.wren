var base = 2
var fns = []
for (i in 1..1) fns.add(Fn.new { i * i - base })
for (f in fns) System.print(f.call())
var counter = Fn.new {
  var count = 0
  return Fn.new { count = count + 4 }
}.call()
System.print(counter.call())
System.print(counter.call())
var adder = Fn.new {|a, b| a + b }
System.print(adder.call(2147483647, 123.456))
System.print(adder.arity)
var compose = Fn.new {|f, g| Fn.new {|x| f.call(g.call(x)) } }
System.printret(compose.call(Fn.new {|x| x + 1 }, Fn.new {|x| x * 3 }).call(9)) // expect runtime error: System metaclass does not implement 'printret(_)'.
var i = 0
while (i < 6) {
  i = i + 1
  if (i == 4) continue
  if (i > 3) break
  System.write(i)
}
System.print()
// expect: -1
// expect: 4
// expect: 8
// expect: 2147483770.456
// expect: 2
