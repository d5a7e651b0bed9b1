var m = {}
m[true] = 2...5
System.print(m.count)
m[" 42 "] = "<%((0.3333333333333333 >> 10))>"
System.print(m["a"])
System.print(m.containsKey(31))
System.print(m.containsKey(1000))
System.print(m.containsKey(null))
System.print(m[null])
m[" 42 "] = "a".codePoints.toList
System.print(m["a"])
System.print(m.count)
System.print(m.count)
System.print(m.remove(0.1))
System.print(m[31])
for (k in [" 42 ", 1000, 31, 0.1, "a", "line\nbreak", null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..29) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..8) n.remove(i)
System.print(n.count)
var one = {1000: 1}
System.print(one)
// expect: 1
// expect: null
// expect: false
// expect: false
// expect: false
// expect: null
// expect: null
// expect: 2
// expect: 2
// expect: null
// expect: null
// expect: [ 42 , true, [97]]
// expect: [1000, false, null]
// expect: [31, false, null]
// expect: [0.1, false, null]
// expect: [a, false, null]
// expect: [line
// expect: break, false, null]
// expect: [null, false, null]
// expect: [true, true, 2...5]
// expect: [1..2, false, null]
// expect: 2
// expect: 2
// expect: 8990
// expect: 21
// expect: {1000: 1}
