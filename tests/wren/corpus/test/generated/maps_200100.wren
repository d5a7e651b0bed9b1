var m = {}
m["snow\u2603man"] = ((-3)...(-1)).map {|x| x * 3 }.toList.contains(123.456)
System.print(m.remove("tab\there"))
m[null] = false
m[31] = true
System.print(m.count)
System.print(m["hello"])
m[(1..2)] = "abc".bytes.toList[0..-1]
m["  pad  "] = [123.456, (-0.5), "x,y,z", (-3.75)].join(" - ").trim()
System.print(m.count)
System.print(m[null])
System.print(m["snow\u2603man"])
m["snow\u2603man"] = (1000000000000000.0 - 0).clamp((-10), (-16))
m["snow\u2603man"] = Object
System.print(m.containsKey(null))
for (k in ["0x1f", "snow\u2603man", 31, "hello", "tab\there", "  pad  ", null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..29) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..15) n.remove(i)
System.print(n.count)
var one = {"  pad  ": 1}
System.print(one)
// expect: null
// expect: 3
// expect: null
// expect: 5
// expect: false
// expect: false
// expect: true
// expect: [0x1f, false, null]
// expect: [snow☃man, true, Object]
// expect: [31, true, true]
// expect: [hello, false, null]
// expect: [tab	here, false, null]
// expect: [  pad  , true, 123.456 - -0.5 - x,y,z - -3.75]
// expect: [null, true, false]
// expect: [true, false, null]
// expect: [1..2, true, [97, 98, 99]]
// expect: 5
// expect: 5
// expect: 8990
// expect: 14
// expect: {  pad  : 1}
