var l = ((-3)..6).toList
if (l.count > 0) System.print(l.removeAt(-1))
System.print(l)
System.print(l.all {|x| x != null })
System.print(l.any {|x| x == 1 })
System.print(l)
if (l.count > 0) System.print(l.removeAt(-1))
System.print(l)
{
  var n = l.where {|x| x is Num }.toList
  n.sort()
  System.print(n)
}
System.print(l)
System.print(l.remove(4294967296))
System.print(l)
l.insert(l.count, 65535)
System.print(l)
System.print(l.where {|x| x is Num }.map {|x| x * 2 }.toList)
System.print(l)
System.print(l.isEmpty)
System.print(l.join(","))
System.print(l)
System.print(l.where {|x| x is Num }.map {|x| x * 2 }.toList)
System.print(l)
l.insert(-1, (-0.5))
System.print(l)
l.add((-65535))
System.print(l)
System.print(l[-1..0])
System.print(l)
// expect: 6
// expect: [-3, -2, -1, 0, 1, 2, 3, 4, 5]
// expect: true
// expect: true
// expect: [-3, -2, -1, 0, 1, 2, 3, 4, 5]
// expect: 5
// expect: [-3, -2, -1, 0, 1, 2, 3, 4]
// expect: [-3, -2, -1, 0, 1, 2, 3, 4]
// expect: [-3, -2, -1, 0, 1, 2, 3, 4]
// expect: null
// expect: [-3, -2, -1, 0, 1, 2, 3, 4]
// expect: [-3, -2, -1, 0, 1, 2, 3, 4, 65535]
// expect: [-6, -4, -2, 0, 2, 4, 6, 8, 131070]
// expect: [-3, -2, -1, 0, 1, 2, 3, 4, 65535]
// expect: false
// expect: -3,-2,-1,0,1,2,3,4,65535
// expect: [-3, -2, -1, 0, 1, 2, 3, 4, 65535]
// expect: [-6, -4, -2, 0, 2, 4, 6, 8, 131070]
// expect: [-3, -2, -1, 0, 1, 2, 3, 4, 65535]
// expect: [-3, -2, -1, 0, 1, 2, 3, 4, 65535, -0.5]
// expect: [-3, -2, -1, 0, 1, 2, 3, 4, 65535, -0.5, -65535]
// expect: [-65535, -0.5, 65535, 4, 3, 2, 1, 0, -1, -2, -3]
// expect: [-3, -2, -1, 0, 1, 2, 3, 4, 65535, -0.5, -65535]
