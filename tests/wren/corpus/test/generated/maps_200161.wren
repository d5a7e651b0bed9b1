var m = {}
System.print(m.remove(65535))
m[true] = Object
System.print(m.remove((1..2)))
m[65535] = "hello".indexOf("  pad  ")
System.print(m.containsKey("caf\u00e9"))
m[1000] = 10.toString
System.print(m.containsKey(2.25))
m[(-4294967295)] = Num
m[(1..2)] = 2...5
System.print(m.remove(1000))
m[65535] = null
m[(1..2)] = "<%(false)>".split(",").join("|")
System.print(m.count)
System.print(m.containsKey(true))
for (k in [1000, (-4294967295), "caf\u00e9", "caf\u00e9", 65535, 2.25, null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..37) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..19) n.remove(i)
System.print(n.count)
var one = {1000: 1}
System.print(one)
// expect: null
// expect: null
// expect: false
// expect: false
// expect: 10
// expect: 4
// expect: true
// expect: [1000, false, null]
// expect: [-4294967295, true, Num]
// expect: [café, false, null]
// expect: [café, false, null]
// expect: [65535, true, null]
// expect: [2.25, false, null]
// expect: [null, false, null]
// expect: [true, true, Object]
// expect: [1..2, true, <false>]
// expect: 4
// expect: 4
// expect: 18278
// expect: 18
// expect: {1000: 1}
