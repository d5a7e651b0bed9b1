System.print(((-1)..(-3)).toString)
System.print((8..3).max)
System.print((0...(-3)).from)
System.print(((-5)..1).map {|x| x * x }.toList)
System.print(((-3)...1).isInclusive)
System.print((5..(-2)).isInclusive)
System.print((5...(-2)).isEmpty)
System.print((4..1).from)
System.print([1, 2, 3, 4, 5][-3..-1])
System.print("hello"[1...3])
// expect: -1..-3
// expect: 8
// expect: 0
// expect: [25, 16, 9, 4, 1, 0, 1]
// expect: false
// expect: true
// expect: false
// expect: 4
// expect: [3, 4, 5]
// expect: el
