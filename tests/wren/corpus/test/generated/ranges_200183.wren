System.print((6...1).contains(3))
System.print((2...(-3)).map {|x| x * x }.toList)
System.print((0...7).isInclusive)
System.print((8..8).max)
System.print((7...(-4)).min)
System.print((7..(-3)).toString)
System.print(((-5)..(-5)).toList)
System.print(((-5)..(-5)).from)
System.print([1, 2, 3, 4, 5][0...0])
System.print("hello"[1..3])
// expect: true
// expect: [4, 1, 0, 1, 4]
// expect: false
// expect: 8
// expect: -4
// expect: 7..-3
// expect: [-5]
// expect: -5
// expect: []
// expect: ell
