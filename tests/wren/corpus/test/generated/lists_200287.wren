var l = ([(-123.456), (-3.75), 2.25, 2, 1000000000000000.0][0..-1] * 2)
for (x in l) System.write("%(x);")
System.print()
System.print(l)
System.print(l.isEmpty)
System.print(l.join(","))
System.print(l)
if (l.count > 0) System.print(l.removeAt(0))
System.print(l)
if (l.count > 0) System.print(l.removeAt(0))
System.print(l)
System.print(l.where {|x| x is Num }.reduce(0) {|a, b| a + b })
System.print(l)
{
  var n = l.where {|x| x is Num }.toList
  n.sort()
  System.print(n)
}
System.print(l)
System.print(l.indexOf((-2147483647)))
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
System.print(l.where {|x| x is Num }.reduce(0) {|a, b| a + b })
System.print(l)
System.print(l.count {|x| x is Num && x > 1 })
System.print(l)
System.print(l.remove(0.5))
System.print(l)
// expect: -123.456;-3.75;2.25;2;1e+15;-123.456;-3.75;2.25;2;1e+15;
// expect: [-123.456, -3.75, 2.25, 2, 1e+15, -123.456, -3.75, 2.25, 2, 1e+15]
// expect: false
// expect: -123.456,-3.75,2.25,2,1e+15,-123.456,-3.75,2.25,2,1e+15
// expect: [-123.456, -3.75, 2.25, 2, 1e+15, -123.456, -3.75, 2.25, 2, 1e+15]
// expect: -123.456
// expect: [-3.75, 2.25, 2, 1e+15, -123.456, -3.75, 2.25, 2, 1e+15]
// expect: -3.75
// expect: [2.25, 2, 1e+15, -123.456, -3.75, 2.25, 2, 1e+15]
// expect: 1.9999999999999e+15
// expect: [2.25, 2, 1e+15, -123.456, -3.75, 2.25, 2, 1e+15]
// expect: [-123.456, -3.75, 2, 2, 2.25, 2.25, 1e+15, 1e+15]
// expect: [2.25, 2, 1e+15, -123.456, -3.75, 2.25, 2, 1e+15]
// expect: -1
// expect: [2.25, 2, 1e+15, -123.456, -3.75, 2.25, 2, 1e+15]
// expect: [1e+15, 2, 1e+15, -123.456, -3.75, 2.25, 2, 2.25]
// expect: [2.25, 2, 1e+15, -123.456, -3.75, 2.25, 2, 1e+15]
// expect: 1.9999999999999e+15
// expect: [2.25, 2, 1e+15, -123.456, -3.75, 2.25, 2, 1e+15]
// expect: 6
// expect: [2.25, 2, 1e+15, -123.456, -3.75, 2.25, 2, 1e+15]
// expect: null
// expect: [2.25, 2, 1e+15, -123.456, -3.75, 2.25, 2, 1e+15]
