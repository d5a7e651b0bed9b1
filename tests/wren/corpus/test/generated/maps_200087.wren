var m = {}
System.print(m.remove("a"))
System.print(m.containsKey("nan"))
System.print(m["a"])
m[3] = (("line\nbreak" * 3) is Num)
System.print(m.count)
m["snow\u2603man"] = ("Hello World".trimEnd() == "\u00e9t\u00e9".split("a").join("|"))
System.print(m[""])
System.print(m.containsKey(""))
m[(-2)] = "3.5".indexOf("na\u00efve").max((-(-0.1)))
System.print(m.remove((-2)))
System.print(m.containsKey("nan"))
System.print(m.remove(3))
m[true] = (-(false ? (-2147483647) : (-1e+21)))
System.print(m.containsKey("snow\u2603man"))
for (k in ["a", "nan", "snow\u2603man", "", (-2), 3, null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..2) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..3) n.remove(i)
System.print(n.count)
var one = {(-2): 1}
System.print(one)
// expect: null
// expect: false
// expect: null
// expect: 1
// expect: null
// expect: false
// expect: 0.1
// expect: false
// expect: false
// expect: true
// expect: [a, false, null]
// expect: [nan, false, null]
// expect: [snow☃man, true, false]
// expect: [, false, null]
// expect: [-2, false, null]
// expect: [3, false, null]
// expect: [null, false, null]
// expect: [true, true, 1e+21]
// expect: [1..2, false, null]
// expect: 2
// expect: 2
// expect: 8
// expect: 0
// expect: {-2: 1}
