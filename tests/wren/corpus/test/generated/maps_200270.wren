var m = {}
m[0.3333333333333333] = "a"
System.print(m[(-0.1)])
System.print(m["3.5"])
m["12"] = [65535, 1000000000000000.0, 31, 31, 4294967295]
System.print(m.count)
System.print(m.containsKey("12"))
m[0.3333333333333333] = 1..3
System.print(m.containsKey(null))
m[(-0.1)] = 1.5.toString.codePoints.toList
System.print(m["12"])
System.print(m.remove(true))
System.print(m.count)
System.print(m.count)
m[0.3333333333333333] = ("abc" + "a-b-c").count
for (k in ["3.5", (-0.1), "12", 0.3333333333333333, 100, "\u00e9t\u00e9", null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..15) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..2) n.remove(i)
System.print(n.count)
var one = {null: 1}
System.print(one)
// expect: null
// expect: null
// expect: 2
// expect: true
// expect: false
// expect: [65535, 1e+15, 31, 31, 4294967295]
// expect: null
// expect: 3
// expect: 3
// expect: [3.5, false, null]
// expect: [-0.1, true, [49, 46, 53]]
// expect: [12, true, [65535, 1e+15, 31, 31, 4294967295]]
// expect: [0.33333333333333, true, 8]
// expect: [100, false, null]
// expect: [été, false, null]
// expect: [null, false, null]
// expect: [true, false, null]
// expect: [1..2, false, null]
// expect: 3
// expect: 3
// expect: 1360
// expect: 13
// expect: {null: 1}
