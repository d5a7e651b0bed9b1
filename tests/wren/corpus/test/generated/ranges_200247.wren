System.print((8...(-2)).count)
System.print((2..1).isInclusive)
System.print(((-4)..7).toList)
System.print(((-2)..(-3)).reduce(0) {|a, b| a + b })
System.print(((-5)..2).reduce(0) {|a, b| a + b })
System.print(((-3)...8).toString)
System.print((7..0).count)
System.print(((-3)..2).isInclusive)
System.print([1, 2, 3, 4, 5][1...3])
System.print("hello"[-3..-1])
// expect: 10
// expect: true
// expect: [-4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7]
// expect: -5
// expect: -12
// expect: -3...8
// expect: 8
// expect: true
// expect: [2, 3]
// expect: llo
