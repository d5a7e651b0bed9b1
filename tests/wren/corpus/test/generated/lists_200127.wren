var l = ["a-b-c", 1000000000000000.0]
System.print(l.indexOf((-7)))
System.print(l)
l.insert(-1, 16)
System.print(l)
System.print(l.all {|x| x != null })
System.print(l.any {|x| x == 1 })
System.print(l)
System.print(l.isEmpty)
System.print(l.join(","))
System.print(l)
System.print(l.all {|x| x != null })
System.print(l.any {|x| x == 1 })
System.print(l)
for (x in l) System.write("%(x);")
System.print()
System.print(l)
System.print(l[0..-1])
System.print(l)
System.print(l.where {|x| x is Num }.reduce(0) {|a, b| a + b })
System.print(l)
System.print(l.where {|x| x is Num }.reduce(0) {|a, b| a + b })
System.print(l)
if (l.count > 0) System.print(l.removeAt(-1))
System.print(l)
System.print(l.all {|x| x != null })
System.print(l.any {|x| x == 1 })
System.print(l)
System.print(l.isEmpty)
System.print(l.join(","))
System.print(l)
// expect: -1
// expect: [a-b-c, 1e+15]
// expect: [a-b-c, 1e+15, 16]
// expect: true
// expect: false
// expect: [a-b-c, 1e+15, 16]
// expect: false
// expect: a-b-c,1e+15,16
// expect: [a-b-c, 1e+15, 16]
// expect: true
// expect: false
// expect: [a-b-c, 1e+15, 16]
// expect: a-b-c;1e+15;16;
// expect: [a-b-c, 1e+15, 16]
// expect: [a-b-c, 1e+15, 16]
// expect: [a-b-c, 1e+15, 16]
// expect: 1e+15
// expect: [a-b-c, 1e+15, 16]
// expect: 1e+15
// expect: [a-b-c, 1e+15, 16]
// expect: 16
// expect: [a-b-c, 1e+15]
// expect: true
// expect: false
// expect: [a-b-c, 1e+15]
// expect: false
// expect: a-b-c,1e+15
// expect: [a-b-c, 1e+15]
