System.print((8...0).min)
System.print((7...1).count)
System.print((6..3).isEmpty)
System.print(((-1)...0).isInclusive)
System.print((7...0).isEmpty)
System.print((7...8).isInclusive)
System.print(((-2)...0).count)
System.print((7...2).to)
System.print([1, 2, 3, 4, 5][1..3])
System.print("hello"[0...0])
// expect: 0
// expect: 6
// expect: false
// expect: false
// expect: false
// expect: false
// expect: 2
// expect: 2
// expect: [2, 3, 4]
// expect: 
