var m = {}
System.print(m["snow\u2603man"])
m["3.5"] = "3.5".count
System.print(m.count)
System.print(m.containsKey("a"))
System.print(m.containsKey("nan"))
System.print(m.containsKey(null))
System.print(m.containsKey("nan"))
m["a"] = String
m["a"] = [123.456][1..-1].join("")
System.print(m.remove((1..2)))
System.print(m.remove("3.5"))
System.print(m.count)
System.print(m.remove((1..2)))
m[true] = (-4294967296)
for (k in ["snow\u2603man", "nan", "a", "3.5", (-10), "a", null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..18) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..18) n.remove(i)
System.print(n.count)
var one = {"3.5": 1}
System.print(one)
// expect: null
// expect: 1
// expect: false
// expect: false
// expect: false
// expect: false
// expect: null
// expect: 3
// expect: 1
// expect: null
// expect: [snow☃man, false, null]
// expect: [nan, false, null]
// expect: [a, true, ]
// expect: [3.5, false, null]
// expect: [-10, false, null]
// expect: [a, true, ]
// expect: [null, false, null]
// expect: [true, true, -4294967296]
// expect: [1..2, false, null]
// expect: 2
// expect: 2
// expect: 2280
// expect: 0
// expect: {3.5: 1}
