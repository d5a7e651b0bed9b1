System.print(((-3)..(-5)).isInclusive)
System.print((4...(-5)).max)
System.print((1...0).contains(3))
System.print(((-2)..5).contains(3))
System.print(((-2)...(-5)).map {|x| x * x }.toList)
System.print((7..7).toString)
System.print((6..6).toString)
System.print((3..(-1)).reduce(0) {|a, b| a + b })
System.print([1, 2, 3, 4, 5][1..3])
System.print("hello"[-3..-1])
// expect: true
// expect: 4
// expect: false
// expect: true
// expect: [4, 9, 16]
// expect: 7..7
// expect: 6..6
// expect: 5
// expect: [2, 3, 4]
// expect: llo
