var m = {}
m[true] = (-0.5)
System.print(m.containsKey("\u00e9t\u00e9"))
System.print(m.count)
m["\u00e9t\u00e9"] = 100
System.print(m.count)
m[""] = 1..3
System.print(m.remove("\u00e9t\u00e9"))
System.print(m.containsKey((1..2)))
System.print(m.remove(null))
m[(1..2)] = [1e+21, 0.1]
System.print(m.containsKey("\u00e9t\u00e9"))
System.print(m.containsKey("ab"))
System.print(m.containsKey("\u00e9t\u00e9"))
m[(1..2)] = 123.456
for (k in ["\u00e9t\u00e9", 0.3333333333333333, "", (-3.75), 0.5, "ab", null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..24) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..16) n.remove(i)
System.print(n.count)
var one = {"\u00e9t\u00e9": 1}
System.print(one)
// expect: false
// expect: 1
// expect: 2
// expect: 100
// expect: false
// expect: null
// expect: false
// expect: false
// expect: false
// expect: [été, false, null]
// expect: [0.33333333333333, false, null]
// expect: [, true, 1..3]
// expect: [-3.75, false, null]
// expect: [0.5, false, null]
// expect: [ab, false, null]
// expect: [null, false, null]
// expect: [true, true, -0.5]
// expect: [1..2, true, 123.456]
// expect: 3
// expect: 3
// expect: 5200
// expect: 8
// expect: {été: 1}
