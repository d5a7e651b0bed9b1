System.print(((-3)...0).count)
System.print((3..2).isEmpty)
System.print(((-3)...1).count)
System.print((7...0).isInclusive)
System.print((8..(-1)).toString)
System.print(((-5)..2).toList)
System.print(((-5)..2).isEmpty)
System.print(((-1)..(-5)).map {|x| x * x }.toList)
System.print([1, 2, 3, 4, 5][1...3])
System.print("hello"[1..3])
// expect: 3
// expect: false
// expect: 4
// expect: false
// expect: 8..-1
// expect: [-5, -4, -3, -2, -1, 0, 1, 2]
// expect: false
// expect: [1, 4, 9, 16, 25]
// expect: [2, 3]
// expect: ell
