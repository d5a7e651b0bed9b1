var m = {}
m[1] = 1..3
System.print(m.remove("nan"))
System.print(m.remove((-1e+21)))
System.print(m.containsKey((1..2)))
System.print(m[null])
m[(1..2)] = 2
m[null] = ([].join(" - ") + "\u00e9t\u00e9")
m[true] = true
m[3.75] = "Hello World"
System.print(m.count)
m["snow\u2603man"] = 1..3
m[(1..2)] = 2...5
m[3.75] = [1e-07].join("")
System.print(m.count)
for (k in [(-1e+21), 2, "snow\u2603man", "nan", 1, 3.75, null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..27) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..8) n.remove(i)
System.print(n.count)
var one = {"snow\u2603man": 1}
System.print(one)
// expect: null
// expect: null
// expect: false
// expect: null
// expect: 5
// expect: 6
// expect: [-1e+21, false, null]
// expect: [2, false, null]
// expect: [snow☃man, true, 1..3]
// expect: [nan, false, null]
// expect: [1, true, 1..3]
// expect: [3.75, true, 1e-07]
// expect: [null, true, été]
// expect: [true, true, true]
// expect: [1..2, true, 2...5]
// expect: 6
// expect: 6
// expect: 7308
// expect: 19
// expect: {snow☃man: 1}
