var l = ([] + [(-1000)])
System.print(l.where {|x| x is Num }.reduce(0) {|a, b| a + b })
System.print(l)
System.print(l.all {|x| x != null })
System.print(l.any {|x| x == 1 })
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
if (l.count > 0) System.print(l.removeAt(-1))
System.print(l)
System.print(l[0..-1])
System.print(l)
if (l.count > 1) l.swap(0, l.count - 1)
System.print(l)
System.print(l.remove(5))
System.print(l)
System.print(l.count {|x| x is Num && x > 1 })
System.print(l)
System.print(l[-1..0]) // expect runtime error: Range start out of bounds.
System.print(l)
System.print(l.remove(0.1))
System.print(l)
System.print(l.where {|x| x is Num }.reduce(0) {|a, b| a + b })
System.print(l)
// expect: -1000
// expect: [-1000]
// expect: true
// expect: false
// expect: [-1000]
// expect: [-1000]
// expect: [-1000]
// expect: -1000
// expect: []
// expect: []
// expect: []
// expect: []
// expect: null
// expect: []
// expect: 0
// expect: []
