System.print((2..5).to)
System.print((5...7).max)
System.print((1...1).from)
System.print(((-4)..0).toList)
System.print((4...8).map {|x| x * x }.toList)
System.print((3..0).isEmpty)
System.print((7...5).toList)
System.print((6..0).count)
System.print([1, 2, 3, 4, 5][-3..-1])
System.print("hello"[-3..-1])
// expect: 5
// expect: 7
// expect: 1
// expect: [-4, -3, -2, -1, 0]
// expect: [16, 25, 36, 49]
// expect: false
// expect: [7, 6]
// expect: 7
// expect: [3, 4, 5]
// expect: llo
