var m = {}
m[2] = true
System.print(m.containsKey("aaa"))
System.print(m.containsKey("wren"))
System.print(m[true])
System.print(m[true])
m[true] = "aaa"
m[null] = false
m["tab\there"] = String
m[2] = "<%(2147483647)>".contains("3.5")
System.print(m.containsKey("aaa"))
System.print(m["wren"])
m[2] = 0
System.print(m.containsKey("wren"))
m["tab\there"] = Object
for (k in ["tab\there", 2, "aaa", "  pad  ", 10, "wren", null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..37) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..25) n.remove(i)
System.print(n.count)
var one = {"wren": 1}
System.print(one)
// expect: false
// expect: false
// expect: null
// expect: null
// expect: false
// expect: null
// expect: false
// expect: [tab	here, true, Object]
// expect: [2, true, 0]
// expect: [aaa, false, null]
// expect: [  pad  , false, null]
// expect: [10, false, null]
// expect: [wren, false, null]
// expect: [null, true, false]
// expect: [true, true, aaa]
// expect: [1..2, false, null]
// expect: 4
// expect: 4
// expect: 18278
// expect: 12
// expect: {wren: 1}
