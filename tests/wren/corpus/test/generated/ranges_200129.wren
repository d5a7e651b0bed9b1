System.print((3..4).toList)
System.print((3..(-2)).reduce(0) {|a, b| a + b })
System.print(((-2)...(-3)).count)
System.print((1...8).isEmpty)
System.print(((-1)..2).min)
System.print(((-5)...7).reduce(0) {|a, b| a + b })
System.print(((-4)...3).toList)
System.print((7...7).isEmpty)
System.print([1, 2, 3, 4, 5][3..1])
System.print("hello"[3..1])
// expect: [3, 4]
// expect: 3
// expect: 1
// expect: false
// expect: -1
// expect: 6
// expect: [-4, -3, -2, -1, 0, 1, 2]
// expect: true
// expect: [4, 3, 2]
// expect: lle
