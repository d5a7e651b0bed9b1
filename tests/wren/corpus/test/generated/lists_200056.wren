var l = ([1.5] * 0)
System.print(l.where {|x| x is Num }.map {|x| x * 2 }.toList)
System.print(l)
System.print(l.where {|x| x is Num }.map {|x| x * 2 }.toList)
System.print(l)
System.print(l[-1..0]) // expect runtime error: Range start out of bounds.
System.print(l)
{
  var n = l.where {|x| x is Num }.toList
  n.sort()
  System.print(n)
}
System.print(l)
{
  var n = l.where {|x| x is Num }.toList
  n.sort()
  System.print(n)
}
System.print(l)
System.print(l.remove(2147483647))
System.print(l)
l.add((-10))
System.print(l)
for (x in l) System.write("%(x);")
System.print()
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
for (x in l) System.write("%(x);")
System.print()
System.print(l)
System.print(l.indexOf(0))
System.print(l)
l.insert(0, 4294967296)
System.print(l)
// expect: []
// expect: []
// expect: []
// expect: []
