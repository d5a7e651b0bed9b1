var l = [(-1000), 1.5, (-2.25), 4294967295][1..-1]
l.add(0.5)
System.print(l)
if (l.count > 0) System.print(l.removeAt(0))
System.print(l)
System.print(l.all {|x| x != null })
System.print(l.any {|x| x == 1 })
System.print(l)
System.print(l.isEmpty)
System.print(l.join(","))
System.print(l)
l.add(3.75)
System.print(l)
l.insert(0, 0.1)
System.print(l)
System.print(l.indexOf((-0.1)))
System.print(l)
System.print(l.indexOf(0))
System.print(l)
l.insert(-1, 1000000000000000.0)
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
System.print(l.all {|x| x != null })
System.print(l.any {|x| x == 1 })
System.print(l)
System.print(l.count {|x| x is Num && x > 1 })
System.print(l)
// expect: [1.5, -2.25, 4294967295, 0.5]
// expect: 1.5
// expect: [-2.25, 4294967295, 0.5]
// expect: true
// expect: false
// expect: [-2.25, 4294967295, 0.5]
// expect: false
// expect: -2.25,4294967295,0.5
// expect: [-2.25, 4294967295, 0.5]
// expect: [-2.25, 4294967295, 0.5, 3.75]
// expect: [0.1, -2.25, 4294967295, 0.5, 3.75]
// expect: -1
// expect: [0.1, -2.25, 4294967295, 0.5, 3.75]
// expect: -1
// expect: [0.1, -2.25, 4294967295, 0.5, 3.75]
// expect: [0.1, -2.25, 4294967295, 0.5, 3.75, 1e+15]
// expect: [1e+15, -2.25, 4294967295, 0.5, 3.75, 0.1]
// expect: true
// expect: false
// expect: [1e+15, -2.25, 4294967295, 0.5, 3.75, 0.1]
// expect: 3
// expect: [1e+15, -2.25, 4294967295, 0.5, 3.75, 0.1]
