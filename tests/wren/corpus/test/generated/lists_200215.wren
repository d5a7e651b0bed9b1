var l = ([(-0.1), "1e3", 1][-2..-1] * 1)
System.print(l.all {|x| x != null })
System.print(l.any {|x| x == 1 })
System.print(l)
System.print(l.where {|x| x is Num }.reduce(0) {|a, b| a + b })
System.print(l)
if (l.count > 0) System.print(l.removeAt(-1))
System.print(l)
System.print(l.count {|x| x is Num && x > 1 })
System.print(l)
System.print(l.where {|x| x is Num }.map {|x| x * 2 }.toList)
System.print(l)
System.print(l.remove(4294967296))
System.print(l)
for (x in l) System.write("%(x);")
System.print()
System.print(l)
for (x in l) System.write("%(x);")
System.print()
System.print(l)
System.print(l.all {|x| x != null })
System.print(l.any {|x| x == 1 })
System.print(l)
System.print(l.indexOf(5))
System.print(l)
System.print(l[-1..0])
System.print(l)
l.insert(-1, 1e-07)
System.print(l)
// expect: true
// expect: true
// expect: [1e3, 1]
// expect: 1
// expect: [1e3, 1]
// expect: 1
// expect: [1e3]
// expect: 0
// expect: [1e3]
// expect: []
// expect: [1e3]
// expect: null
// expect: [1e3]
// expect: 1e3;
// expect: [1e3]
// expect: 1e3;
// expect: [1e3]
// expect: true
// expect: false
// expect: [1e3]
// expect: -1
// expect: [1e3]
// expect: [1e3]
// expect: [1e3]
// expect: [1e3, 1e-07]
