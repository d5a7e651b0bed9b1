var m = {}
System.print(m.containsKey(null))
System.print(m.containsKey(true))
System.print(m["12"])
m[(-1.5)] = ((false ? 0 : 1) is Object)
m[0] = ([2.25, 31, 16, 2147483647, (-1000)] + [7].where {|x| x is Num && x > 4 }.toList)
m[null] = ((0...(-3)).map {|x| x * 1 }.toList is Object)
m[true] = []
System.print(m[true])
m[0] = "tab\there"[1].split(" ").join("|")
System.print(m[123.456])
System.print(m.containsKey(true))
m[null] = String
m["12"] = Num
m[true] = ("3.5" + "1e3"[-1])
for (k in [0, 123.456, 1000000000000000.0, "12", " 42 ", (-1.5), null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..0) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..6) n.remove(i)
System.print(n.count)
var one = {(-1.5): 1}
System.print(one)
// expect: false
// expect: false
// expect: null
// expect: []
// expect: null
// expect: true
// expect: [0, true, a]
// expect: [123.456, false, null]
// expect: [1e+15, false, null]
// expect: [12, true, Num]
// expect: [ 42 , false, null]
// expect: [-1.5, true, true]
// expect: [null, true, String]
// expect: [true, true, 3.53]
// expect: [1..2, false, null]
// expect: 5
// expect: 5
// expect: 2
// expect: 1
// expect: {-1.5: 1}
