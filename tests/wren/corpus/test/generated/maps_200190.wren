var m = {}
m[0.3333333333333333] = ("a" + "<%((-1000000000000000.0))>")
m[null] = ((3.75 != (-65535)) ? (~100) : (~(-10)))
m["1e3"] = 1
m[null] = String
System.print(m[(-0.3333333333333333)])
System.print(m.containsKey(true))
System.print(m["hello"])
m[true] = 2...5
m[null] = ("<%("line\nbreak")>" == "<%("x,y,z")>")
m[null] = [4294967295]
System.print(m.count)
m["hello"] = ("tab\there" + ("line\nbreak" + "nan"))
m[100] = " 42 "[1]
m[0.3333333333333333] = null
for (k in [(-0.3333333333333333), 0.3333333333333333, 100, "hello", "hello", "1e3", null, true, (1..2)]) System.print([k, m.containsKey(k), m[k]])
System.print(m.values.count)
System.print(m.keys.count)
var n = {}
for (i in 1..22) n[i] = i * i
var t = 0
for (e in n) t = t + e.key + e.value
System.print(t)
for (i in 1..24) n.remove(i)
System.print(n.count)
var one = {0.3333333333333333: 1}
System.print(one)
// expect: null
// expect: false
// expect: null
// expect: 4
// expect: [-0.33333333333333, false, null]
// expect: [0.33333333333333, true, null]
// expect: [100, true, 4]
// expect: [hello, true, tab	hereline
// expect: breaknan]
// expect: [hello, true, tab	hereline
// expect: breaknan]
// expect: [1e3, true, 1]
// expect: [null, true, [4294967295]]
// expect: [true, true, 2...5]
// expect: [1..2, false, null]
// expect: 6
// expect: 6
// expect: 4048
// expect: 0
// expect: {0.33333333333333: 1}
