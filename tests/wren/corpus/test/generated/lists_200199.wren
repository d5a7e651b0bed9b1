var l = (2..(-1)).toList
System.print(l.all {|x| x != null })
System.print(l.any {|x| x == 1 })
System.print(l)
System.print(l.where {|x| x is Num }.reduce(0) {|a, b| a + b })
System.print(l)
{
  var n = l.where {|x| x is Num }.toList
  n.sort()
  System.print(n)
}
System.print(l)
System.print(l.all {|x| x != null })
System.print(l.any {|x| x == 1 })
System.print(l)
System.print(l.isEmpty)
System.print(l.join(","))
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
System.print(l.isEmpty)
System.print(l.join(","))
System.print(l)
System.print(l.where {|x| x is Num }.map {|x| x * 2 }.toList)
System.print(l)
System.print(l.indexOf(1000000000000000.0))
System.print(l)
l.insert(0, (-31))
System.print(l)
System.print(l.count {|x| x is Num && x > 1 })
System.print(l)
System.print(l.indexOf(1))
System.print(l)
// expect: true
// expect: true
// expect: [2, 1, 0, -1]
// expect: 2
// expect: [2, 1, 0, -1]
// expect: [-1, 0, 1, 2]
// expect: [2, 1, 0, -1]
// expect: true
// expect: true
// expect: [2, 1, 0, -1]
// expect: false
// expect: 2,1,0,-1
// expect: [2, 1, 0, -1]
// expect: [-1, 1, 0, 2]
// expect: false
// expect: -1,1,0,2
// expect: [-1, 1, 0, 2]
// expect: [-2, 2, 0, 4]
// expect: [-1, 1, 0, 2]
// expect: -1
// expect: [-1, 1, 0, 2]
// expect: [-31, -1, 1, 0, 2]
// expect: 1
// expect: [-31, -1, 1, 0, 2]
// expect: 2
// expect: [-31, -1, 1, 0, 2]
