System.print(((-3)...8).reduce(0) {|a, b| a + b })
System.print((2...4).isInclusive)
System.print((5...0).contains(3))
System.print(((-2)...5).toString)
System.print((5..1).reduce(0) {|a, b| a + b })
System.print((0...0).toList)
System.print((0..7).isEmpty)
System.print((5...(-3)).contains(3))
System.print([1, 2, 3, 4, 5][0...0])
System.print("hello"[1..3])
// expect: 22
// expect: false
// expect: true
// expect: -2...5
// expect: 15
// expect: []
// expect: false
// expect: true
// expect: []
// expect: ell
