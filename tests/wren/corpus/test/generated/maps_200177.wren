var m = {}
System.print(m.containsKey("\u00e9t\u00e9"))
m[2.25] = (("a" + "12") == "ab")
System.print(m.count)
System.print(m.count)
System.print(m.count)
System.print(m[(-10)])
System.print(m["aaa"])
System.print(m.containsKey("\u00e9t\u00e9"))
m[(1..2)] = ("x,y,z" * 1)
System.print(m.containsKey("\u00e9t\u00e9"))
m["aaa"] = []
m[true] = (-"wren".count)
m["caf\u00e9"] = "<%([(-0.1)])>".replace(" ", "a")
System.print(m["aaa"])
for (k in ["hello", "caf\u00e9", "aaa", 2.25, (-10), "\u00e9t\u00e9", null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..24) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..0) n.remove(i)
System.print(n.count)
var one = {true: 1}
System.print(one)
// expect: false
// expect: 1
// expect: 1
// expect: 1
// expect: null
// expect: null
// expect: false
// expect: false
// expect: []
// expect: [hello, false, null]
// expect: [café, true, <[-0.1]>]
// expect: [aaa, true, []]
// expect: [2.25, true, false]
// expect: [-10, false, null]
// expect: [été, false, null]
// expect: [null, false, null]
// expect: [true, true, -4]
// expect: [1..2, true, x,y,z]
// expect: 5
// expect: 5
// expect: 5200
// expect: 23
// expect: {true: 1}
