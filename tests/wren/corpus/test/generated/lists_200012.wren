var l = ((["x,y,z", 10, "0x1f", 1] * 0) + (1..6).toList)[-2..-1]
System.print(l.indexOf((-1)))
System.print(l)
System.print(l[0...l.count])
System.print(l)
System.print(l.count {|x| x is Num && x > 1 })
System.print(l)
System.print(l.remove(7))
System.print(l)
l.insert(-1, (-3.75))
System.print(l)
for (x in l) System.write("%(x);")
System.print()
System.print(l)
System.print(l.where {|x| x is Num }.map {|x| x * 2 }.toList)
System.print(l)
if (l.count > 0) System.print(l.removeAt(-1))
System.print(l)
for (x in l) System.write("%(x);")
System.print()
System.print(l)
System.print(l.remove(1000000000000000.0))
System.print(l)
System.print(l.count {|x| x is Num && x > 1 })
System.print(l)
System.print(l.all {|x| x != null })
System.print(l.any {|x| x == 1 })
System.print(l)
// expect: -1
// expect: [5, 6]
// expect: [5, 6]
// expect: [5, 6]
// expect: 2
// expect: [5, 6]
// expect: null
// expect: [5, 6]
// expect: [5, 6, -3.75]
// expect: 5;6;-3.75;
// expect: [5, 6, -3.75]
// expect: [10, 12, -7.5]
// expect: [5, 6, -3.75]
// expect: -3.75
// expect: [5, 6]
// expect: 5;6;
// expect: [5, 6]
// expect: null
// expect: [5, 6]
// expect: 2
// expect: [5, 6]
// expect: true
// expect: false
// expect: [5, 6]
