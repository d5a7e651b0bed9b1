var m = {}
System.print(m.remove(16))
m[true] = "\u00e9t\u00e9"
System.print(m[16])
m[true] = Object
System.print(m[16])
System.print(m.containsKey((1..2)))
System.print(m.remove("line\nbreak"))
System.print(m["caf\u00e9"])
m[null] = (1 & 5).clamp(3.75, (-123.456))
m[1000] = [100, " 42 "]
m[1000] = ([] * 0)
m[0.3333333333333333] = ((-2)...6).map {|x| x * 2 }.toList
System.print(m.containsKey("caf\u00e9"))
System.print(m.remove(true))
for (k in ["line\nbreak", 1000, 0.3333333333333333, "caf\u00e9", (-31), 16, null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..30) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..3) n.remove(i)
System.print(n.count)
var one = {0.3333333333333333: 1}
System.print(one)
// expect: null
// expect: null
// expect: null
// expect: false
// expect: null
// expect: null
// expect: false
// expect: Object
// expect: [line
// expect: break, false, null]
// expect: [1000, true, []]
// expect: [0.33333333333333, true, [-4, -2, 0, 2, 4, 6, 8, 10]]
// expect: [café, false, null]
// expect: [-31, false, null]
// expect: [16, false, null]
// expect: [null, true, 3.75]
// expect: [true, false, null]
// expect: [1..2, false, null]
// expect: 3
// expect: 3
// expect: 9920
// expect: 27
// expect: {0.33333333333333: 1}
