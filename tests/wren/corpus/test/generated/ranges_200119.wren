System.print((3...6).map {|x| x * x }.toList)
System.print((0...3).isInclusive)
System.print((2..2).isEmpty)
System.print((8..8).contains(3))
System.print((6...6).reduce(0) {|a, b| a + b })
System.print((8..0).toString)
System.print(((-4)...(-3)).min)
System.print((2...(-4)).max)
System.print([1, 2, 3, 4, 5][1...3])
System.print("hello"[-3..-1])
// expect: [9, 16, 25]
// expect: false
// expect: false
// expect: false
// expect: 0
// expect: 8..0
// expect: -4
// expect: 2
// expect: [2, 3]
// expect: llo
