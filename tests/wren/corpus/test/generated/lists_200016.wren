var l = ("\u00e9t\u00e9".codePoints.toList * 1)
{
  var n = l.where {|x| x is Num }.toList
  n.sort()
  System.print(n)
}
System.print(l)
System.print(l.where {|x| x is Num }.map {|x| x * 2 }.toList)
System.print(l)
System.print(l.count {|x| x is Num && x > 1 })
System.print(l)
System.print(l.remove(0.5))
System.print(l)
System.print(l.indexOf(31))
System.print(l)
if (l.count > 0) System.print(l.removeAt(0))
System.print(l)
if (l.count > 0) System.print(l.removeAt(0))
System.print(l)
System.print(l.all {|x| x != null })
System.print(l.any {|x| x == 1 })
System.print(l)
System.print(l.indexOf(1e+21))
System.print(l)
System.print(l.remove(0.1))
System.print(l)
System.print(l[0...l.count])
System.print(l)
System.print(l.isEmpty)
System.print(l.join(","))
System.print(l)
// expect: [116, 233, 233]
// expect: [233, 116, 233]
// expect: [466, 232, 466]
// expect: [233, 116, 233]
// expect: 3
// expect: [233, 116, 233]
// expect: null
// expect: [233, 116, 233]
// expect: -1
// expect: [233, 116, 233]
// expect: 233
// expect: [116, 233]
// expect: 116
// expect: [233]
// expect: true
// expect: false
// expect: [233]
// expect: -1
// expect: [233]
// expect: null
// expect: [233]
// expect: [233]
// expect: [233]
// expect: false
// expect: 233
// expect: [233]
