var m = {}
System.print(m.remove("hello"))
System.print(m.count)
m[null] = "<%("12")>"
System.print(m["\u00e9t\u00e9"])
m["hello"] = ("a".indexOf("line\nbreak") != 3.75.floor)
System.print(m.remove((1..2)))
System.print(m.count)
m[(1..2)] = ((-2)..5).toList.join(",")
System.print(m.count)
System.print(m.count)
System.print(m["wren"])
System.print(m.remove(null))
m[(1..2)] = Object
m["hello"] = (("hello" == "a") && [5, 123.456, 0.5].contains((-31)))
for (k in ["wren", 4294967295, "hello", "abc", "\u00e9t\u00e9", "1e3", null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..36) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..39) n.remove(i)
System.print(n.count)
var one = {"hello": 1}
System.print(one)
// expect: null
// expect: 0
// expect: null
// expect: null
// expect: 2
// expect: 3
// expect: 3
// expect: null
// expect: <12>
// expect: [wren, false, null]
// expect: [4294967295, false, null]
// expect: [hello, true, false]
// expect: [abc, false, null]
// expect: [été, false, null]
// expect: [1e3, false, null]
// expect: [null, false, null]
// expect: [true, false, null]
// expect: [1..2, true, Object]
// expect: 2
// expect: 2
// expect: 16872
// expect: 0
// expect: {hello: 1}
