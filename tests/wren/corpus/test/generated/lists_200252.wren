var l = ([3.75, "wren", (-65535), " 42 ", "snow\u2603man"] + [0, (-1000), 1000000000000000.0, (-3.75)])
System.print(l.indexOf(5))
System.print(l)
l.add(3.75)
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
System.print(l.indexOf((-2)))
System.print(l)
l.insert(-1, (-3))
System.print(l)
System.print(l.indexOf(3.75))
System.print(l)
l.insert(l.count, 5)
System.print(l)
for (x in l) System.write("%(x);")
System.print()
System.print(l)
System.print(l.where {|x| x is Num }.reduce(0) {|a, b| a + b })
System.print(l)
for (x in l) System.write("%(x);")
System.print()
System.print(l)
System.print(l.where {|x| x is Num }.map {|x| x * 2 }.toList)
System.print(l)
// expect: -1
// expect: [3.75, wren, -65535,  42 , snow☃man, 0, -1000, 1e+15, -3.75]
// expect: [3.75, wren, -65535,  42 , snow☃man, 0, -1000, 1e+15, -3.75, 3.75]
// expect: [3.75, wren, -65535,  42 , snow☃man, 0, -1000, 1e+15, -3.75, 3.75]
// expect: [3.75, wren, -65535,  42 , snow☃man, 0, -1000, 1e+15, -3.75, 3.75]
// expect: -1
// expect: [3.75, wren, -65535,  42 , snow☃man, 0, -1000, 1e+15, -3.75, 3.75]
// expect: [3.75, wren, -65535,  42 , snow☃man, 0, -1000, 1e+15, -3.75, 3.75, -3]
// expect: 0
// expect: [3.75, wren, -65535,  42 , snow☃man, 0, -1000, 1e+15, -3.75, 3.75, -3]
// expect: [3.75, wren, -65535,  42 , snow☃man, 0, -1000, 1e+15, -3.75, 3.75, -3, 5]
// expect: 3.75;wren;-65535; 42 ;snow☃man;0;-1000;1e+15;-3.75;3.75;-3;5;
// expect: [3.75, wren, -65535,  42 , snow☃man, 0, -1000, 1e+15, -3.75, 3.75, -3, 5]
// expect: 9.9999999993347e+14
// expect: [3.75, wren, -65535,  42 , snow☃man, 0, -1000, 1e+15, -3.75, 3.75, -3, 5]
// expect: 3.75;wren;-65535; 42 ;snow☃man;0;-1000;1e+15;-3.75;3.75;-3;5;
// expect: [3.75, wren, -65535,  42 , snow☃man, 0, -1000, 1e+15, -3.75, 3.75, -3, 5]
// expect: [7.5, -131070, 0, -2000, 2e+15, -7.5, 7.5, -6, 10]
// expect: [3.75, wren, -65535,  42 , snow☃man, 0, -1000, 1e+15, -3.75, 3.75, -3, 5]
