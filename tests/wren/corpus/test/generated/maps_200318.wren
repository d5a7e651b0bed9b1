var m = {}
m["\u00e9t\u00e9"] = true
System.print(m.count)
m[true] = 1000
m["hello"] = (100.min((-31)) <= 0.1)
System.print(m["3.5"])
System.print(m.containsKey("nan"))
System.print(m["nan"])
System.print(m.remove(10))
m["\u00e9t\u00e9"] = (~(-1.5))
System.print(m.containsKey("3.5"))
m[10] = 0.3333333333333333
m[true] = 1.5
m["3.5"] = (-16).clamp((-65535), (-1000000000000000.0))
m[(1..2)] = 0.toString.bytes.toList
for (k in ["-7", "\u00e9t\u00e9", "3.5", "nan", "hello", 10, null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..3) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..20) n.remove(i)
System.print(n.count)
var one = {"hello": 1}
System.print(one)
// expect: 1
// expect: null
// expect: false
// expect: null
// expect: null
// expect: false
// expect: [-7, false, null]
// expect: [été, true, 0]
// expect: [3.5, true, -1e+15]
// expect: [nan, false, null]
// expect: [hello, true, true]
// expect: [10, true, 0.33333333333333]
// expect: [null, false, null]
// expect: [true, true, 1.5]
// expect: [1..2, true, [48]]
// expect: 6
// expect: 6
// expect: 20
// expect: 0
// expect: {hello: 1}
