System.print((4..8).min)
System.print((2...8).isEmpty)
System.print((4..4).toString)
System.print((8..7).count)
System.print((7..1).toList)
System.print((0..(-1)).toList)
System.print(((-4)...7).max)
System.print((1..5).max)
System.print([1, 2, 3, 4, 5][0...0])
System.print("hello"[-3..-1])
// expect: 4
// expect: false
// expect: 4..4
// expect: 2
// expect: [7, 6, 5, 4, 3, 2, 1]
// expect: [0, -1]
// expect: 7
// expect: 5
// expect: []
// expect: llo
