System.print(((-4)..(-1)).isInclusive)
System.print((3...6).isEmpty)
System.print((0..0).from)
System.print((5..6).isEmpty)
System.print(((-1)..(-3)).toList)
System.print(((-1)...(-5)).from)
System.print((7...(-3)).toList)
System.print(((-2)..7).map {|x| x * x }.toList)
System.print([1, 2, 3, 4, 5][1..3])
System.print("hello"[1..3])
// expect: true
// expect: false
// expect: 0
// expect: false
// expect: [-1, -2, -3]
// expect: -1
// expect: [7, 6, 5, 4, 3, 2, 1, 0, -1, -2]
// expect: [4, 1, 0, 1, 4, 9, 16, 25, 36, 49]
// expect: [2, 3, 4]
// expect: ell
