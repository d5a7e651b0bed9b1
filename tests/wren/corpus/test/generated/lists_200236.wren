var l = (["abc", (-1), (-123.456), 100] + (2..0).toList)
System.print(l.isEmpty)
System.print(l.join(","))
System.print(l)
System.print(l.where {|x| x is Num }.map {|x| x * 2 }.toList)
System.print(l)
l.insert(l.count, 1e-07)
System.print(l)
System.print(l.indexOf((-4294967296)))
System.print(l)
System.print(l.indexOf(1000))
System.print(l)
System.print(l.where {|x| x is Num }.map {|x| x * 2 }.toList)
System.print(l)
{
  var n = l.where {|x| x is Num }.toList
  n.sort()
  System.print(n)
}
System.print(l)
l.insert(0, (-2.25))
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
for (x in l) System.write("%(x);")
System.print()
System.print(l)
System.print(l.all {|x| x != null })
System.print(l.any {|x| x == 1 })
System.print(l)
System.print(l.count {|x| x is Num && x > 1 })
System.print(l)
// expect: false
// expect: abc,-1,-123.456,100,2,1,0
// expect: [abc, -1, -123.456, 100, 2, 1, 0]
// expect: [-2, -246.912, 200, 4, 2, 0]
// expect: [abc, -1, -123.456, 100, 2, 1, 0]
// expect: [abc, -1, -123.456, 100, 2, 1, 0, 1e-07]
// expect: -1
// expect: [abc, -1, -123.456, 100, 2, 1, 0, 1e-07]
// expect: -1
// expect: [abc, -1, -123.456, 100, 2, 1, 0, 1e-07]
// expect: [-2, -246.912, 200, 4, 2, 0, 2e-07]
// expect: [abc, -1, -123.456, 100, 2, 1, 0, 1e-07]
// expect: [-123.456, -1, 0, 1e-07, 1, 2, 100]
// expect: [abc, -1, -123.456, 100, 2, 1, 0, 1e-07]
// expect: [-2.25, abc, -1, -123.456, 100, 2, 1, 0, 1e-07]
// expect: [1e-07, abc, -1, -123.456, 100, 2, 1, 0, -2.25]
// expect: 1e-07;abc;-1;-123.456;100;2;1;0;-2.25;
// expect: [1e-07, abc, -1, -123.456, 100, 2, 1, 0, -2.25]
// expect: true
// expect: true
// expect: [1e-07, abc, -1, -123.456, 100, 2, 1, 0, -2.25]
// expect: 2
// expect: [1e-07, abc, -1, -123.456, 100, 2, 1, 0, -2.25]
