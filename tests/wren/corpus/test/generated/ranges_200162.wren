System.print((8...(-2)).max)
System.print((3..(-3)).map {|x| x * x }.toList)
System.print((8...8).to)
System.print((6...(-5)).isInclusive)
System.print((1..8).isInclusive)
System.print(((-3)..5).map {|x| x * x }.toList)
System.print((4...4).max)
System.print(((-1)...(-3)).map {|x| x * x }.toList)
System.print([1, 2, 3, 4, 5][0...0])
System.print("hello"[1...3])
// expect: 8
// expect: [9, 4, 1, 0, 1, 4, 9]
// expect: 8
// expect: false
// expect: true
// expect: [9, 4, 1, 0, 1, 4, 9, 16, 25]
// expect: 4
// expect: [1, 4]
// expect: []
// expect: el
