var m = {}
System.print(m["1e3"])
System.print(m.containsKey("1e3"))
System.print(m.containsKey(65535))
System.print(m["0x1f"])
m["1e3"] = "nan"[0..1]
System.print(m.remove(65535))
m["wren"] = (2...5 is String)
m[true] = 100.isNan
System.print(m.count)
System.print(m.remove(65535))
System.print(m[(1..2)])
System.print(m.count)
System.print(m.containsKey("1e3"))
m[(-4294967295)] = String
for (k in [65535, (-1000), "wren", (-4294967295), "1e3", "0x1f", null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..38) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..39) n.remove(i)
System.print(n.count)
var one = {(-1000): 1}
System.print(one)
// expect: null
// expect: false
// expect: false
// expect: null
// expect: null
// expect: 3
// expect: null
// expect: null
// expect: 3
// expect: true
// expect: [65535, false, null]
// expect: [-1000, false, null]
// expect: [wren, true, false]
// expect: [-4294967295, true, String]
// expect: [1e3, true, na]
// expect: [0x1f, false, null]
// expect: [null, false, null]
// expect: [true, true, false]
// expect: [1..2, false, null]
// expect: 4
// expect: 4
// expect: 19760
// expect: 0
// expect: {-1000: 1}
