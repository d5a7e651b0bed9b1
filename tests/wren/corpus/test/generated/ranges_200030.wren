System.print((4...5).isInclusive)
System.print(((-3)..(-3)).isEmpty)
System.print(((-2)...7).toList)
System.print((3...(-3)).reduce(0) {|a, b| a + b })
System.print(((-5)..0).contains(3))
System.print((6...8).reduce(0) {|a, b| a + b })
System.print(((-2)..(-3)).count)
System.print(((-5)...7).isInclusive)
System.print([1, 2, 3, 4, 5][0...0])
System.print("hello"[1...3])
// expect: false
// expect: false
// expect: [-2, -1, 0, 1, 2, 3, 4, 5, 6]
// expect: 3
// expect: false
// expect: 13
// expect: 2
// expect: false
// expect: []
// expect: el
