System.print((4..(-1)).toString)
System.print((0...7).count)
System.print((2...(-5)).reduce(0) {|a, b| a + b })
System.print((1..(-4)).map {|x| x * x }.toList)
System.print((5..7).min)
System.print((1...3).reduce(0) {|a, b| a + b })
System.print(((-5)...(-5)).count)
System.print((3..1).isInclusive)
System.print([1, 2, 3, 4, 5][1...3])
System.print("hello"[1...3])
// expect: 4..-1
// expect: 7
// expect: -7
// expect: [1, 0, 1, 4, 9, 16]
// expect: 5
// expect: 3
// expect: 0
// expect: true
// expect: [2, 3]
// expect: el
