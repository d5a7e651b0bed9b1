var m = {}
System.print(m.containsKey(" 42 "))
System.print(m[(1..2)])
System.print(m.containsKey(" 42 "))
System.print(m.count)
System.print(m.containsKey(" 42 "))
System.print(m.remove(null))
System.print(m.count)
System.print(m.containsKey("ab"))
System.print(m.containsKey(true))
System.print(m[1e-07])
System.print(m["ab"])
m[" 42 "] = "line\nbreak".trimStart()
m[(1..2)] = (!true ? (-65535) : (-1000))
System.print(m["aaa"])
for (k in ["ab", 5, "aaa", 1e-07, (-3), " 42 ", null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..2) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..8) n.remove(i)
System.print(n.count)
var one = {null: 1}
System.print(one)
// expect: false
// expect: null
// expect: false
// expect: 0
// expect: false
// expect: null
// expect: 0
// expect: false
// expect: false
// expect: null
// expect: null
// expect: null
// expect: [ab, false, null]
// expect: [5, false, null]
// expect: [aaa, false, null]
// expect: [1e-07, false, null]
// expect: [-3, false, null]
// expect: [ 42 , true, line
// expect: break]
// expect: [null, false, null]
// expect: [true, false, null]
// expect: [1..2, true, -1000]
// expect: 2
// expect: 2
// expect: 8
// expect: 0
// expect: {null: 1}
