var m = {}
System.print(m.containsKey((1..2)))
m[(1..2)] = 100
System.print(m["a-b-c"])
System.print(m.remove("a-b-c"))
m[(-65535)] = "aaa"
System.print(m.count)
System.print(m.remove(null))
m[4294967296] = []
System.print(m["na\u00efve"])
m[null] = !false
m["a-b-c"] = 0
m["na\u00efve"] = ""
m["na\u00efve"] = true
System.print(m.remove(4294967296))
for (k in ["a-b-c", 4294967296, "na\u00efve", "abc", 4294967296, (-65535), null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..31) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..32) n.remove(i)
System.print(n.count)
var one = {(1..2): 1}
System.print(one)
// expect: false
// expect: null
// expect: null
// expect: 2
// expect: null
// expect: null
// expect: []
// expect: [a-b-c, true, 0]
// expect: [4294967296, false, null]
// expect: [naïve, true, true]
// expect: [abc, false, null]
// expect: [4294967296, false, null]
// expect: [-65535, true, aaa]
// expect: [null, true, true]
// expect: [true, false, null]
// expect: [1..2, true, 100]
// expect: 5
// expect: 5
// expect: 10912
// expect: 0
// expect: {1..2: 1}
