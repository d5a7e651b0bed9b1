var m = {}
System.print(m.count)
System.print(m.count)
System.print(m.count)
System.print(m.count)
m[null] = (-(16 ^ 0.1))
System.print(m.count)
m["-7"] = ([3.75, 2.25, 100, (-4294967295), 0].join(",") * 2)
System.print(m[(-65535)])
System.print(m[(1..2)])
m[null] = 2...5
System.print(m.remove(true))
m["ab"] = true
System.print(m.count)
System.print(m.remove(true))
for (k in ["a", "-7", (-65535), 100, "ab", 1.5, null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..15) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..28) n.remove(i)
System.print(n.count)
var one = {100: 1}
System.print(one)
// expect: 0
// expect: 0
// expect: 0
// expect: 0
// expect: 1
// expect: null
// expect: null
// expect: null
// expect: 3
// expect: null
// expect: [a, false, null]
// expect: [-7, true, 3.75,2.25,100,-4294967295,03.75,2.25,100,-4294967295,0]
// expect: [-65535, false, null]
// expect: [100, false, null]
// expect: [ab, true, true]
// expect: [1.5, false, null]
// expect: [null, true, 2...5]
// expect: [true, false, null]
// expect: [1..2, false, null]
// expect: 3
// expect: 3
// expect: 1360
// expect: 0
// expect: {100: 1}
