System.print(((-5)..(-1)).count)
System.print((0...7).isInclusive)
System.print(((-2)...5).from)
System.print((3...6).isEmpty)
System.print((6...1).reduce(0) {|a, b| a + b })
System.print((4..(-4)).to)
System.print((8..2).reduce(0) {|a, b| a + b })
System.print((3..3).toString)
System.print([1, 2, 3, 4, 5][-3..-1])
System.print("hello"[1..3])
// expect: 5
// expect: false
// expect: -2
// expect: false
// expect: 20
// expect: -4
// expect: 35
// expect: 3..3
// expect: [3, 4, 5]
// expect: ell
