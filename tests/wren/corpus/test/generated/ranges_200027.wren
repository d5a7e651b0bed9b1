System.print((3...5).isEmpty)
System.print(((-5)..3).toList)
System.print((3...8).reduce(0) {|a, b| a + b })
System.print(((-5)...(-1)).contains(3))
System.print((6...6).reduce(0) {|a, b| a + b })
System.print((1..5).contains(3))
System.print(((-2)..0).toString)
System.print((8...8).to)
System.print([1, 2, 3, 4, 5][0...0])
System.print("hello"[1...3])
// expect: false
// expect: [-5, -4, -3, -2, -1, 0, 1, 2, 3]
// expect: 25
// expect: false
// expect: 0
// expect: true
// expect: -2..0
// expect: 8
// expect: []
// expect: el
