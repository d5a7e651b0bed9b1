System.print((8...4).count)
System.print((8...5).reduce(0) {|a, b| a + b })
System.print((8..(-1)).reduce(0) {|a, b| a + b })
System.print(((-5)...(-3)).to)
System.print((5...(-5)).max)
System.print(((-5)..(-1)).to)
System.print(((-2)...(-4)).max)
System.print((8...1).isEmpty)
System.print([1, 2, 3, 4, 5][-3..-1])
System.print("hello"[1...3])
// expect: 4
// expect: 21
// expect: 35
// expect: -3
// expect: 5
// expect: -1
// expect: -2
// expect: false
// expect: [3, 4, 5]
// expect: el
