var l = [1e-07, "aaa", 0.5, "hello", "1e3"]
for (x in l) System.write("%(x);")
System.print()
System.print(l)
System.print(l.all {|x| x != null })
System.print(l.any {|x| x == 1 })
System.print(l)
for (x in l) System.write("%(x);")
System.print()
System.print(l)
System.print(l.where {|x| x is Num }.reduce(0) {|a, b| a + b })
System.print(l)
System.print(l.indexOf(123.456))
System.print(l)
for (x in l) System.write("%(x);")
System.print()
System.print(l)
System.print(l.count {|x| x is Num && x > 1 })
System.print(l)
System.print(l[0...l.count])
System.print(l)
System.print(l.remove((-123.456)))
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
if (l.count > 0) System.print(l.removeAt(-1))
System.print(l)
System.print(l.isEmpty)
System.print(l.join(","))
System.print(l)
// expect: 1e-07;aaa;0.5;hello;1e3;
// expect: [1e-07, aaa, 0.5, hello, 1e3]
// expect: true
// expect: false
// expect: [1e-07, aaa, 0.5, hello, 1e3]
// expect: 1e-07;aaa;0.5;hello;1e3;
// expect: [1e-07, aaa, 0.5, hello, 1e3]
// expect: 0.5000001
// expect: [1e-07, aaa, 0.5, hello, 1e3]
// expect: -1
// expect: [1e-07, aaa, 0.5, hello, 1e3]
// expect: 1e-07;aaa;0.5;hello;1e3;
// expect: [1e-07, aaa, 0.5, hello, 1e3]
// expect: 0
// expect: [1e-07, aaa, 0.5, hello, 1e3]
// expect: [1e-07, aaa, 0.5, hello, 1e3]
// expect: [1e-07, aaa, 0.5, hello, 1e3]
// expect: null
// expect: [1e-07, aaa, 0.5, hello, 1e3]
// expect: [1e3, aaa, 0.5, hello, 1e-07]
// expect: 1e-07
// expect: [1e3, aaa, 0.5, hello]
// expect: false
// expect: 1e3,aaa,0.5,hello
// expect: [1e3, aaa, 0.5, hello]
