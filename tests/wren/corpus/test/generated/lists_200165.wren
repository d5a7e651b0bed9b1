var l = ["a-b-c", 3]
System.print(l.all {|x| x != null })
System.print(l.any {|x| x == 1 })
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
System.print(l.indexOf(7))
System.print(l)
System.print(l[1..-1])
System.print(l)
System.print(l.remove(2.25))
System.print(l)
System.print(l.count {|x| x is Num && x > 1 })
System.print(l)
System.print(l.isEmpty)
System.print(l.join(","))
System.print(l)
System.print(l[-1..0])
System.print(l)
l.add(3)
System.print(l)
{
  var n = l.where {|x| x is Num }.toList
  n.sort()
  System.print(n)
}
System.print(l)
System.print(l.isEmpty)
System.print(l.join(","))
System.print(l)
// expect: true
// expect: false
// expect: [a-b-c, 3]
// expect: [3]
// expect: [a-b-c, 3]
// expect: true
// expect: false
// expect: [a-b-c, 3]
// expect: -1
// expect: [a-b-c, 3]
// expect: [3]
// expect: [a-b-c, 3]
// expect: null
// expect: [a-b-c, 3]
// expect: 1
// expect: [a-b-c, 3]
// expect: false
// expect: a-b-c,3
// expect: [a-b-c, 3]
// expect: [3, a-b-c]
// expect: [a-b-c, 3]
// expect: [a-b-c, 3, 3]
// expect: [3, 3]
// expect: [a-b-c, 3, 3]
// expect: false
// expect: a-b-c,3,3
// expect: [a-b-c, 3, 3]
