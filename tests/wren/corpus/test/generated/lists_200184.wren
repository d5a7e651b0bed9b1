var l = ["3.5", 100, 1000, "x,y,z"][-2..-1]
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
for (x in l) System.write("%(x);")
System.print()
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
l.insert(0, (-3.75))
System.print(l)
System.print(l[1..-1])
System.print(l)
System.print(l.indexOf(2147483647))
System.print(l)
for (x in l) System.write("%(x);")
System.print()
System.print(l)
{
  var n = l.where {|x| x is Num }.toList
  n.sort()
  System.print(n)
}
System.print(l)
for (x in l) System.write("%(x);")
System.print()
System.print(l)
l.insert(-1, (-100))
System.print(l)
// expect: [1000]
// expect: [1000, x,y,z]
// expect: [1000]
// expect: [1000, x,y,z]
// expect: 1000;x,y,z;
// expect: [1000, x,y,z]
// expect: [1000]
// expect: [1000, x,y,z]
// expect: true
// expect: false
// expect: [1000, x,y,z]
// expect: [-3.75, 1000, x,y,z]
// expect: [1000, x,y,z]
// expect: [-3.75, 1000, x,y,z]
// expect: -1
// expect: [-3.75, 1000, x,y,z]
// expect: -3.75;1000;x,y,z;
// expect: [-3.75, 1000, x,y,z]
// expect: [-3.75, 1000]
// expect: [-3.75, 1000, x,y,z]
// expect: -3.75;1000;x,y,z;
// expect: [-3.75, 1000, x,y,z]
// expect: [-3.75, 1000, x,y,z, -100]
