var m = {}
System.print(m.count)
System.print(m.count)
m[true] = (-4294967295).clamp(0, 5).max((-10).min((-1000000000000000.0)))
m["hello"] = null
m[1] = []
m[(1..2)] = ["a", (-1e-07), 0].join("")
m[0] = ""
m[1] = (("" + "Hello World") * 3)
System.print(m[null])
System.print(m.remove("a-b-c"))
m[" 42 "] = 4294967295
System.print(m.containsKey("hello"))
System.print(m.containsKey(0))
System.print(m[(1..2)])
for (k in [0, 1, "hello", "0x1f", "a-b-c", " 42 ", null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..39) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..30) n.remove(i)
System.print(n.count)
var one = {"0x1f": 1}
System.print(one)
// expect: 0
// expect: 0
// expect: null
// expect: null
// expect: true
// expect: true
// expect: a-1e-070
// expect: [0, true, ]
// expect: [1, true, Hello WorldHello WorldHello World]
// expect: [hello, true, null]
// expect: [0x1f, false, null]
// expect: [a-b-c, false, null]
// expect: [ 42 , true, 4294967295]
// expect: [null, false, null]
// expect: [true, true, 0]
// expect: [1..2, true, a-1e-070]
// expect: 6
// expect: 6
// expect: 21320
// expect: 9
// expect: {0x1f: 1}
