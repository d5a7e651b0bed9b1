var base = 4
var fns = []
for (i in 1..3) fns.add(Fn.new { "%(i)!" })
for (f in fns) System.print(f.call())
var counter = Fn.new {
  var count = 0
  return Fn.new { count = count + 3 }
}.call()
System.print(counter.call())
System.print(counter.call())
var adder = Fn.new {|a, b| a + b }
System.print(adder.call(5, (-65535)))
System.print(adder.arity)
var compose = Fn.new {|f, g| Fn.new {|x| f.call(g.call(x)) } }
System.print(compose.call(Fn.new {|x| x + 1 }, Fn.new {|x| x * 3 }).call(3))
var i = 0
while (i < 3) {
  i = i + 1
  if (i == 4) continue
  if (i > 2) break
  System.write(i)
}
System.print()
// expect: 1!
// expect: 2!
// expect: 3!
// expect: 3
// expect: 6
// expect: -65530
// expect: 2
// expect: 10
// expect: 12
