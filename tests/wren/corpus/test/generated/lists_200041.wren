var l = ["12", (-16)]
if (l.count > 0) System.print(l.removeAt(-1))
System.print(l)
System.print(l.indexOf(2147483647))
System.print(l)
l.insert(0, 0.1)
System.print(l)
l.add(2)
System.print(l)
l.add(1)
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
System.print(l.all {|x| x != null })
System.print(l.any {|x| x == 1 })
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
if (l.count > 0) System.print(l.removeAt(-1))
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
System.print(l.all {|x| x != null })
System.print(l.any {|x| x == 1 })
System.print(l)
System.print(l.count {|x| x is Num && x > 1 })
System.print(l)
// expect: -16
// expect: [12]
// expect: -1
// expect: [12]
// expect: [0.1, 12]
// expect: [0.1, 12, 2]
// expect: [0.1, 12, 2, 1]
// expect: [1, 12, 2, 0.1]
// expect: true
// expect: true
// expect: [1, 12, 2, 0.1]
// expect: [0.1, 12, 2, 1]
// expect: 1
// expect: [0.1, 12, 2]
// expect: [2, 12, 0.1]
// expect: true
// expect: false
// expect: [2, 12, 0.1]
// expect: 1
// expect: [2, 12, 0.1]
