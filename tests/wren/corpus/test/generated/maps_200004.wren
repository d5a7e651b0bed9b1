var m = {}
System.print(m.containsKey("-7"))
m[null] = ((-1)...4).map {|x| x * (-2) }.toList.where {|x| x is Num && x > 2 }.toList
System.print(m.containsKey(true))
m[(-31)] = (31 % 1.5).sqrt
System.print(m.containsKey((-123.456)))
m[null] = (65535 / 1).atan(16)
System.print(m[(-31)])
System.print(m[(1..2)])
System.print(m["tab\there"])
System.print(m[null])
m["caf\u00e9"] = 65535.cbrt
m["tab\there"] = "snow\u2603man"
System.print(m.containsKey(123.456))
System.print(m.containsKey((-123.456)))
for (k in [(-31), "tab\there", 123.456, (-123.456), "-7", "caf\u00e9", null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..10) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..16) n.remove(i)
System.print(n.count)
var one = {null: 1}
System.print(one)
// expect: false
// expect: false
// expect: false
// expect: 1
// expect: null
// expect: null
// expect: 1.5705521824494
// expect: false
// expect: false
// expect: [-31, true, 1]
// expect: [tab	here, true, snow☃man]
// expect: [123.456, false, null]
// expect: [-123.456, false, null]
// expect: [-7, false, null]
// expect: [café, true, 40.317268530318]
// expect: [null, true, 1.5705521824494]
// expect: [true, false, null]
// expect: [1..2, false, null]
// expect: 4
// expect: 4
// expect: 440
// expect: 0
// expect: {null: 1}
