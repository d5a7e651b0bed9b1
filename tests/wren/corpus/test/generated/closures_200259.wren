var base = 6
var fns = []
for (i in 1..5) fns.add(Fn.new { i + base })
for (f in fns) System.print(f.call())
var counter = Fn.new {
  var count = 0
  return Fn.new { count = count + 4 }
}.call()
System.print(counter.call())
System.print(counter.call())
var adder = Fn.new {|a, b| a + b }
System.print(adder.call(1, 4294967296))
System.print(adder.arity)
var compose = Fn.new {|f, g| Fn.new {|x| f.call(g.call(x)) } }
System.print(compose.call(Fn.new {|x| x + 1 }, Fn.new {|x| x * 3 }).call(6))
var i = 0
while (i < 8) {
  i = i + 1
  if (i == 3) continue
  if (i > 5) break
  System.write(i)
}
System.print()
// expect: 7
// expect: 8
// expect: 9
// expect: 10
// expect: 11
// expect: 4
// expect: 8
// expect: 4294967297
// expect: 2
// expect: 19
// expect: 1245
