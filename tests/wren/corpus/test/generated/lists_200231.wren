var l = (((1..2).toList + "wren".bytes.toList) + [123.456])
l.insert(0, (-0.1))
System.print(l)
System.print(l.where {|x| x is Num }.map {|x| x * 2 }.toList)
System.print(l)
System.print(l[1..-1])
System.print(l)
System.print(l.where {|x| x is Num }.reduce(0) {|a, b| a + b })
System.print(l)
System.print(l.isEmpty)
System.print(l.join(","))
System.print(l)
l.add(0)
System.print(l)
System.print(l.remove(5))
System.print(l)
System.print(l.remove(7))
System.print(l)
System.print(l.indexOf(1.5))
System.print(l)
System.print(l.isEmpty)
System.print(l.join(","))
System.print(l)
System.print(l.where {|x| x is Num }.map {|x| x * 2 }.toList)
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
// expect: [-0.1, 1, 2, 119, 114, 101, 110, 123.456]
// expect: [-0.2, 2, 4, 238, 228, 202, 220, 246.912]
// expect: [-0.1, 1, 2, 119, 114, 101, 110, 123.456]
// expect: [1, 2, 119, 114, 101, 110, 123.456]
// expect: [-0.1, 1, 2, 119, 114, 101, 110, 123.456]
// expect: 570.356
// expect: [-0.1, 1, 2, 119, 114, 101, 110, 123.456]
// expect: false
// expect: -0.1,1,2,119,114,101,110,123.456
// expect: [-0.1, 1, 2, 119, 114, 101, 110, 123.456]
// expect: [-0.1, 1, 2, 119, 114, 101, 110, 123.456, 0]
// expect: null
// expect: [-0.1, 1, 2, 119, 114, 101, 110, 123.456, 0]
// expect: null
// expect: [-0.1, 1, 2, 119, 114, 101, 110, 123.456, 0]
// expect: -1
// expect: [-0.1, 1, 2, 119, 114, 101, 110, 123.456, 0]
// expect: false
// expect: -0.1,1,2,119,114,101,110,123.456,0
// expect: [-0.1, 1, 2, 119, 114, 101, 110, 123.456, 0]
// expect: [-0.2, 2, 4, 238, 228, 202, 220, 246.912, 0]
// expect: [-0.1, 1, 2, 119, 114, 101, 110, 123.456, 0]
// expect: [0, 1, 2, 119, 114, 101, 110, 123.456, -0.1]
