var m = {}
System.print(m.containsKey((-123.456)))
m[(1..2)] = (3.75.clamp((-1e-07), 0.1) == ((-1.5) % 2))
System.print(m[(1..2)])
System.print(m.containsKey("abc"))
m[(1..2)] = String
System.print(m["abc"])
System.print(m.remove(true))
System.print(m.remove((-7)))
System.print(m.remove("caf\u00e9"))
System.print(m[true])
System.print(m.remove((-123.456)))
System.print(m.containsKey(null))
m[(1..2)] = ["1e3", "aaa", 1e+21, "tab\there", 0.5]
m[null] = (-16).toString
for (k in [(-3), (-123.456), (-7), "abc", 4294967295, "caf\u00e9", null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..40) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..38) n.remove(i)
System.print(n.count)
var one = {(-3): 1}
System.print(one)
// expect: false
// expect: false
// expect: false
// expect: null
// expect: null
// expect: null
// expect: null
// expect: null
// expect: null
// expect: false
// expect: [-3, false, null]
// expect: [-123.456, false, null]
// expect: [-7, false, null]
// expect: [abc, false, null]
// expect: [4294967295, false, null]
// expect: [café, false, null]
// expect: [null, true, -16]
// expect: [true, false, null]
// expect: [1..2, true, [1e3, aaa, 1e+21, tab	here, 0.5]]
// expect: 2
// expect: 2
// expect: 22960
// expect: 2
// expect: {-3: 1}
