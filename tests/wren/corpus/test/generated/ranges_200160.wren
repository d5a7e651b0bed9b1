System.print(((-1)...(-1)).toList)
System.print(((-4)...7).to)
System.print(((-1)..(-1)).count)
System.print(((-5)...3).isEmpty)
System.print(((-2)..2).reduce(0) {|a, b| a + b })
System.print((0...7).toList)
System.print((1...7).contains(3))
System.print((5..2).contains(3))
System.print([1, 2, 3, 4, 5][3..1])
System.print("hello"[-3..-1])
// expect: []
// expect: 7
// expect: 1
// expect: false
// expect: 0
// expect: [0, 1, 2, 3, 4, 5, 6]
// expect: true
// expect: true
// expect: [4, 3, 2]
// expect: llo
