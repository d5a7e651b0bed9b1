var l = (4..(-2)).toList
System.print(l.count {|x| x is Num && x > 1 })
System.print(l)
for (x in l) System.write("%(x);")
System.print()
System.print(l)
if (l.count > 0) System.print(l.removeAt(0))
System.print(l)
System.print(l[0...l.count])
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
l.insert(-1, (-4294967295))
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
l.add((-7))
System.print(l)
l.add(4294967295)
System.print(l)
l.insert(l.count, (-2))
System.print(l)
System.print(l.indexOf(31))
System.print(l)
l.insert(-1, 100)
System.print(l)
// expect: 3
// expect: [4, 3, 2, 1, 0, -1, -2]
// expect: 4;3;2;1;0;-1;-2;
// expect: [4, 3, 2, 1, 0, -1, -2]
// expect: 4
// expect: [3, 2, 1, 0, -1, -2]
// expect: [3, 2, 1, 0, -1, -2]
// expect: [3, 2, 1, 0, -1, -2]
// expect: [-2, 2, 1, 0, -1, 3]
// expect: [-2, 2, 1, 0, -1, 3, -4294967295]
// expect: [-4294967295, 2, 1, 0, -1, 3, -2]
// expect: [-4294967295, 2, 1, 0, -1, 3, -2, -7]
// expect: [-4294967295, 2, 1, 0, -1, 3, -2, -7, 4294967295]
// expect: [-4294967295, 2, 1, 0, -1, 3, -2, -7, 4294967295, -2]
// expect: -1
// expect: [-4294967295, 2, 1, 0, -1, 3, -2, -7, 4294967295, -2]
// expect: [-4294967295, 2, 1, 0, -1, 3, -2, -7, 4294967295, -2, 100]
