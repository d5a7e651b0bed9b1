System.print((8...(-3)).toString)
System.print((1...4).isInclusive)
System.print((7..4).toString)
System.print((0..(-4)).reduce(0) {|a, b| a + b })
System.print((7...6).min)
System.print((4..(-3)).toList)
System.print((4..(-3)).toString)
System.print((7..6).isEmpty)
System.print([1, 2, 3, 4, 5][-3..-1])
System.print("hello"[0...0])
// expect: 8...-3
// expect: false
// expect: 7..4
// expect: -10
// expect: 6
// expect: [4, 3, 2, 1, 0, -1, -2, -3]
// expect: 4..-3
// expect: false
// expect: [3, 4, 5]
// expect: 
