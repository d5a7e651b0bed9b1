var l = ["na\u00efve", "caf\u00e9"]
l.insert(l.count, (-10))
System.print(l)
System.print(l.count {|x| x is Num && x > 1 })
System.print(l)
l.add(31)
System.print(l)
System.print(l.all {|x| x != null })
System.print(l.any {|x| x == 1 })
System.print(l)
System.print(l[1..-1])
System.print(l)
for (x in l) System.write("%(x);")
System.print()
System.print(l)
{
  var n = l.where {|x| x is Num }.toList
  n.sort()
  System.print(n)
}
System.print(l)
System.print(l.where {|x| x is Num }.map {|x| x * 2 }.toList)
System.print(l)
{
  var n = l.where {|x| x is Num }.toList
  n.sort()
  System.print(n)
}
System.print(l)
for (x in l) System.write("%(x);")
System.print()
System.print(l)
l.add(16)
System.print(l)
System.print(l.isEmpty)
System.print(l.join(","))
System.print(l)
// expect: [naïve, café, -10]
// expect: 0
// expect: [naïve, café, -10]
// expect: [naïve, café, -10, 31]
// expect: true
// expect: false
// expect: [naïve, café, -10, 31]
// expect: [café, -10, 31]
// expect: [naïve, café, -10, 31]
// expect: naïve;café;-10;31;
// expect: [naïve, café, -10, 31]
// expect: [-10, 31]
// expect: [naïve, café, -10, 31]
// expect: [-20, 62]
// expect: [naïve, café, -10, 31]
// expect: [-10, 31]
// expect: [naïve, café, -10, 31]
// expect: naïve;café;-10;31;
// expect: [naïve, café, -10, 31]
// expect: [naïve, café, -10, 31, 16]
// expect: false
// expect: naïve,café,-10,31,16
// expect: [naïve, café, -10, 31, 16]
