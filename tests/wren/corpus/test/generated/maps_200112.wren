var m = {}
System.print(m.containsKey("1e3"))
m[null] = (((-0.1) >= 1000) && ("hello" == "nan"))
m[3.75] = Num
System.print(m.count)
System.print(m.count)
System.print(m.count)
m[1000000000000000.0] = String.fromCodePoint(65)
System.print(m.count)
m[1000000000000000.0] = ("Hello World" == "0x1f".trimEnd())
m[null] = Num
m[1000000000000000.0] = "line\nbreak"[-1]
m["line\nbreak"] = String
m[1000000000000000.0] = Object
System.print(m.remove((1..2)))
for (k in [1000000000000000.0, "na\u00efve", "1e3", "-7", "line\nbreak", 3.75, null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..13) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..19) n.remove(i)
System.print(n.count)
var one = {3.75: 1}
System.print(one)
// expect: false
// expect: 2
// expect: 2
// expect: 2
// expect: 3
// expect: null
// expect: [1e+15, true, Object]
// expect: [naïve, false, null]
// expect: [1e3, false, null]
// expect: [-7, false, null]
// expect: [line
// expect: break, true, String]
// expect: [3.75, true, Num]
// expect: [null, true, Num]
// expect: [true, false, null]
// expect: [1..2, false, null]
// expect: 4
// expect: 4
// expect: 910
// expect: 0
// expect: {3.75: 1}
