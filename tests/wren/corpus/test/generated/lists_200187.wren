var l = [(-1), 31]
System.print(l.remove((-5)))
System.print(l)
System.print(l.where {|x| x is Num }.map {|x| x * 2 }.toList)
System.print(l)
System.print(l.count {|x| x is Num && x > 1 })
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
System.print(l.isEmpty)
System.print(l.join(","))
System.print(l)
System.print(l.count {|x| x is Num && x > 1 })
System.print(l)
System.print(l[0...l.count])
System.print(l)
System.print(l.remove(0.3333333333333333))
System.print(l)
System.print(l[0...l.count])
System.print(l)
l.insert(0, 2147483647)
System.print(l)
System.print(l.all {|x| x != null })
System.print(l.any {|x| x == 1 })
System.print(l)
System.print(l.all {|x| x != null })
System.print(l.any {|x| x == 1 })
System.print(l)
// expect: null
// expect: [-1, 31]
// expect: [-2, 62]
// expect: [-1, 31]
// expect: 1
// expect: [-1, 31]
// expect: [31, -1]
// expect: false
// expect: 31,-1
// expect: [31, -1]
// expect: 1
// expect: [31, -1]
// expect: [31, -1]
// expect: [31, -1]
// expect: null
// expect: [31, -1]
// expect: [31, -1]
// expect: [31, -1]
// expect: [2147483647, 31, -1]
// expect: true
// expect: false
// expect: [2147483647, 31, -1]
// expect: true
// expect: false
// expect: [2147483647, 31, -1]
