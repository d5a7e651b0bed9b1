var l = "-7".bytes.toList
if (l.count > 0) System.print(l.removeAt(0))
System.print(l)
System.print(l.isEmpty)
System.print(l.join(","))
System.print(l)
System.print(l.count {|x| x is Num && x > 1 })
System.print(l)
System.print(l.where {|x| x is Num }.map {|x| x * 2 }.toList)
System.print(l)
System.print(l.count {|x| x is Num && x > 1 })
System.print(l)
System.print(l.indexOf(0.3333333333333333))
System.print(l)
l.insert(0, 1e+21)
System.print(l)
System.print(l.indexOf(2))
System.print(l)
l.add((-4294967296))
System.print(l)
System.print(l.count {|x| x is Num && x > 1 })
System.print(l)
System.print(l[-1..0])
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
// expect: 45
// expect: [55]
// expect: false
// expect: 55
// expect: [55]
// expect: 1
// expect: [55]
// expect: [110]
// expect: [55]
// expect: 1
// expect: [55]
// expect: -1
// expect: [55]
// expect: [1e+21, 55]
// expect: -1
// expect: [1e+21, 55]
// expect: [1e+21, 55, -4294967296]
// expect: 2
// expect: [1e+21, 55, -4294967296]
// expect: [-4294967296, 55, 1e+21]
// expect: [1e+21, 55, -4294967296]
// expect: [-4294967296, 55, 1e+21]
