System.print((2..8).from)
System.print(((-1)..7).map {|x| x * x }.toList)
System.print((4...8).to)
System.print(((-4)...2).to)
System.print((1...2).from)
System.print((7...2).reduce(0) {|a, b| a + b })
System.print(((-5)..0).isInclusive)
System.print((5...6).toList)
System.print([1, 2, 3, 4, 5][1..3])
System.print("hello"[0...0])
// expect: 2
// expect: [1, 0, 1, 4, 9, 16, 25, 36, 49]
// expect: 8
// expect: 2
// expect: 1
// expect: 25
// expect: true
// expect: [5]
// expect: [2, 3, 4]
// expect: 
