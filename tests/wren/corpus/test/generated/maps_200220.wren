var m = {}
System.print(m.remove(65535))
m[(-1.5)] = (0..1).toList
System.print(m.containsKey((-1.5)))
System.print(m.count)
System.print(m.count)
System.print(m.containsKey(null))
System.print(m.count)
System.print(m.remove(null))
System.print(m.count)
System.print(m["na\u00efve"])
System.print(m[255])
System.print(m.remove((-1.5)))
m[3] = ("Hello World" * 0)
m[255] = "tab\there".replace("a", "0x1f")
for (k in [(-1.5), 255, 3, 5, 65535, "na\u00efve", null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..9) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..33) n.remove(i)
System.print(n.count)
var one = {true: 1}
System.print(one)
// expect: null
// expect: true
// expect: 1
// expect: 1
// expect: false
// expect: 1
// expect: null
// expect: 1
// expect: null
// expect: null
// expect: [0, 1]
// expect: [-1.5, false, null]
// expect: [255, true, t0x1fb	here]
// expect: [3, true, ]
// expect: [5, false, null]
// expect: [65535, false, null]
// expect: [naïve, false, null]
// expect: [null, false, null]
// expect: [true, false, null]
// expect: [1..2, false, null]
// expect: 2
// expect: 2
// expect: 330
// expect: 0
// expect: {true: 1}
