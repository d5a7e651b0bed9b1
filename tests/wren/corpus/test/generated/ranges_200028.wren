System.print(((-2)..0).to)
System.print(((-1)...3).max)
System.print((3...1).isEmpty)
System.print((4..7).toString)
System.print((5..7).reduce(0) {|a, b| a + b })
System.print(((-3)..2).contains(3))
System.print(((-3)...(-3)).isInclusive)
System.print((8..1).isInclusive)
System.print([1, 2, 3, 4, 5][0...0])
System.print("hello"[1...3])
// expect: 0
// expect: 3
// expect: false
// expect: 4..7
// expect: 18
// expect: false
// expect: false
// expect: true
// expect: []
// expect: el
