var l = "snow\u2603man".bytes.toList
l.add((-1.5))
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
System.print(l.remove(2147483647))
System.print(l)
System.print(l.isEmpty)
System.print(l.join(","))
System.print(l)
for (x in l) System.write("%(x);")
System.print()
System.print(l)
System.print(l[0...l.count])
System.print(l)
System.print(l.where {|x| x is Num }.reduce(0) {|a, b| a + b })
System.print(l)
System.print(l.where {|x| x is Num }.map {|x| x * 2 }.toList)
System.print(l)
System.print(l.where {|x| x is Num }.reduce(0) {|a, b| a + b })
System.print(l)
{
  var n = l.where {|x| x is Num }.toList
  n.sort()
  System.print(n)
}
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
System.print(l.where {|x| x is Num }.reduce(0) {|a, b| a + b })
System.print(l)
// expect: [115, 110, 111, 119, 226, 152, 131, 109, 97, 110, -1.5]
// expect: [-1.5, 110, 111, 119, 226, 152, 131, 109, 97, 110, 115]
// expect: null
// expect: [-1.5, 110, 111, 119, 226, 152, 131, 109, 97, 110, 115]
// expect: false
// expect: -1.5,110,111,119,226,152,131,109,97,110,115
// expect: [-1.5, 110, 111, 119, 226, 152, 131, 109, 97, 110, 115]
// expect: -1.5;110;111;119;226;152;131;109;97;110;115;
// expect: [-1.5, 110, 111, 119, 226, 152, 131, 109, 97, 110, 115]
// expect: [-1.5, 110, 111, 119, 226, 152, 131, 109, 97, 110, 115]
// expect: [-1.5, 110, 111, 119, 226, 152, 131, 109, 97, 110, 115]
// expect: 1278.5
// expect: [-1.5, 110, 111, 119, 226, 152, 131, 109, 97, 110, 115]
// expect: [-3, 220, 222, 238, 452, 304, 262, 218, 194, 220, 230]
// expect: [-1.5, 110, 111, 119, 226, 152, 131, 109, 97, 110, 115]
// expect: 1278.5
// expect: [-1.5, 110, 111, 119, 226, 152, 131, 109, 97, 110, 115]
// expect: [-1.5, 97, 109, 110, 110, 111, 115, 119, 131, 152, 226]
// expect: [-1.5, 110, 111, 119, 226, 152, 131, 109, 97, 110, 115]
// expect: [115, 110, 111, 119, 226, 152, 131, 109, 97, 110, -1.5]
// expect: 1278.5
// expect: [115, 110, 111, 119, 226, 152, 131, 109, 97, 110, -1.5]
