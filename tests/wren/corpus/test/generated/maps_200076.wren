var m = {}
System.print(m[0.3333333333333333])
System.print(m.remove((-1)))
m["aaa"] = "0x1f"
m["aaa"] = (["caf\u00e9", "tab\there"] + [4294967295, "x,y,z", "1e3"]).contains(4294967295)
System.print(m["1e3"])
System.print(m.count)
System.print(m.count)
m[(1..2)] = String
m[31] = 1e+21
System.print(m.count)
System.print(m.count)
m["aaa"] = 2...5
System.print(m.containsKey(null))
m["1e3"] = 123.456
for (k in [0.3333333333333333, "  pad  ", (-1), "1e3", 31, "aaa", null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..24) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..33) n.remove(i)
System.print(n.count)
var one = {"1e3": 1}
System.print(one)
// expect: null
// expect: null
// expect: null
// expect: 1
// expect: 1
// expect: 3
// expect: 3
// expect: false
// expect: [0.33333333333333, false, null]
// expect: [  pad  , false, null]
// expect: [-1, false, null]
// expect: [1e3, true, 123.456]
// expect: [31, true, 1e+21]
// expect: [aaa, true, 2...5]
// expect: [null, false, null]
// expect: [true, false, null]
// expect: [1..2, true, String]
// expect: 4
// expect: 4
// expect: 5200
// expect: 0
// expect: {1e3: 1}
