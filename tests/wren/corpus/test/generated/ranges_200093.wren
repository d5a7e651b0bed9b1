System.print((4...6).map {|x| x * x }.toList)
System.print((6...1).map {|x| x * x }.toList)
System.print((0...(-5)).max)
System.print((0..2).map {|x| x * x }.toList)
System.print((5..7).isEmpty)
System.print((7..(-1)).map {|x| x * x }.toList)
System.print((1..4).to)
System.print(((-4)..(-5)).to)
System.print([1, 2, 3, 4, 5][3..1])
System.print("hello"[0...0])
// expect: [16, 25]
// expect: [36, 25, 16, 9, 4]
// expect: 0
// expect: [0, 1, 4]
// expect: false
// expect: [49, 36, 25, 16, 9, 4, 1, 0, 1]
// expect: 4
// expect: -5
// expect: [4, 3, 2]
// expect: 
