System.print((7...7).reduce(0) {|a, b| a + b })
System.print((5...7).count)
System.print((4..6).isInclusive)
System.print((8..3).reduce(0) {|a, b| a + b })
System.print((6...8).from)
System.print(((-5)..1).toList)
System.print(((-4)..(-1)).isEmpty)
System.print((2...5).toString)
System.print([1, 2, 3, 4, 5][1...3])
System.print("hello"[0...0])
// expect: 0
// expect: 2
// expect: true
// expect: 33
// expect: 6
// expect: [-5, -4, -3, -2, -1, 0, 1]
// expect: false
// expect: 2...5
// expect: [2, 3]
// expect: 
