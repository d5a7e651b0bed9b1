var m = {}
m["a-b-c"] = ("abc".codePoints.toList + [65535].where {|x| x is Num && x > (-3) }.toList)
m[true] = 2...5
System.print(m.count)
m[(-1)] = (" 42 " == "\u00e9t\u00e9")
m["nan"] = (1...(-2)).map {|x| x * 0 }.toList
System.print(m.count)
System.print(m.count)
m[null] = (4..0).toList
System.print(m.remove(null))
m[(-3.75)] = [3.75, "ab", "0x1f", "x,y,z"][-2..-1]
System.print(m.count)
m["\u00e9t\u00e9"] = (5..0).toList
m["a-b-c"] = String.fromCodePoint(8364).split("ab").join("|")
System.print(m.remove("a-b-c"))
for (k in [(-1), "nan", "\u00e9t\u00e9", "ab", (-3.75), "a-b-c", null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..1) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..11) n.remove(i)
System.print(n.count)
var one = {"ab": 1}
System.print(one)
// expect: 2
// expect: 4
// expect: 4
// expect: [4, 3, 2, 1, 0]
// expect: 5
// expect: €
// expect: [-1, true, false]
// expect: [nan, true, [0, 0, -0]]
// expect: [été, true, [5, 4, 3, 2, 1, 0]]
// expect: [ab, false, null]
// expect: [-3.75, true, [0x1f, x,y,z]]
// expect: [a-b-c, false, null]
// expect: [null, false, null]
// expect: [true, true, 2...5]
// expect: [1..2, false, null]
// expect: 5
// expect: 5
// expect: 2
// expect: 0
// expect: {ab: 1}
