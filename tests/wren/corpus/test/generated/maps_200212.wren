var m = {}
m[(1..2)] = 100
m[(1..2)] = null
m[null] = (4..(-2)).toList
System.print(m[2.25])
System.print(m["hello"])
System.print(m.containsKey("ab"))
m["hello"] = [(-0.1), 1, (-1.5), "\u00e9t\u00e9"]
System.print(m.remove("hello"))
System.print(m[true])
System.print(m.count)
System.print(m.containsKey("1e3"))
System.print(m[true])
m["hello"] = ([255, 4294967295, 123.456] * 2)[0..-1]
m[65535] = false
for (k in ["hello", "hello", "1e3", "ab", 2.25, 65535, null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..28) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..13) n.remove(i)
System.print(n.count)
var one = {null: 1}
System.print(one)
// expect: null
// expect: null
// expect: false
// expect: [-0.1, 1, -1.5, été]
// expect: null
// expect: 2
// expect: false
// expect: null
// expect: [hello, true, [255, 4294967295, 123.456, 255, 4294967295, 123.456]]
// expect: [hello, true, [255, 4294967295, 123.456, 255, 4294967295, 123.456]]
// expect: [1e3, false, null]
// expect: [ab, false, null]
// expect: [2.25, false, null]
// expect: [65535, true, false]
// expect: [null, true, [4, 3, 2, 1, 0, -1, -2]]
// expect: [true, false, null]
// expect: [1..2, true, null]
// expect: 4
// expect: 4
// expect: 8120
// expect: 15
// expect: {null: 1}
