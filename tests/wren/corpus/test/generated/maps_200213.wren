var m = {}
System.print(m.count)
System.print(m[1.5])
System.print(m["\u00e9t\u00e9"])
m[(1..2)] = []
System.print(m.containsKey((-123.456)))
m[1e-07] = (-(-100).round)
System.print(m.remove(1e-07))
System.print(m[null])
m[1.5] = 4294967296.exp
System.print(m.containsKey(true))
System.print(m.containsKey(65535))
m[1e-07] = ([255, 255] * 2)
System.print(m.remove(1.5))
System.print(m.count)
for (k in [65535, 1e-07, (-123.456), "\u00e9t\u00e9", 65535, 1.5, null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..33) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..8) n.remove(i)
System.print(n.count)
var one = {"\u00e9t\u00e9": 1}
System.print(one)
// expect: 0
// expect: null
// expect: null
// expect: false
// expect: 100
// expect: null
// expect: false
// expect: false
// expect: infinity
// expect: 2
// expect: [65535, false, null]
// expect: [1e-07, true, [255, 255, 255, 255]]
// expect: [-123.456, false, null]
// expect: [été, false, null]
// expect: [65535, false, null]
// expect: [1.5, false, null]
// expect: [null, false, null]
// expect: [true, false, null]
// expect: [1..2, true, []]
// expect: 2
// expect: 2
// expect: 13090
// expect: 25
// expect: {été: 1}
