System.print((4...(-1)).max)
System.print(((-3)..(-2)).count)
System.print(((-3)...5).count)
System.print(((-3)..4).count)
System.print((6..6).reduce(0) {|a, b| a + b })
System.print((5..(-2)).min)
System.print(((-2)..4).contains(3))
System.print(((-1)...4).max)
System.print([1, 2, 3, 4, 5][1..3])
System.print("hello"[1...3])
// expect: 4
// expect: 2
// expect: 8
// expect: 8
// expect: 6
// expect: -2
// expect: true
// expect: 4
// expect: [2, 3, 4]
// expect: el
