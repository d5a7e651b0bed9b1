System.print((3..3).map {|x| x * x }.toList)
System.print(((-2)..(-3)).from)
System.print(((-2)..3).contains(3))
System.print((4...(-5)).toString)
System.print((3...7).max)
System.print(((-1)...2).min)
System.print(((-3)..7).toString)
System.print((8...8).from)
System.print([1, 2, 3, 4, 5][1...3])
System.print("hello"[1..3])
// expect: [9]
// expect: -2
// expect: true
// expect: 4...-5
// expect: 7
// expect: -1
// expect: -3..7
// expect: 8
// expect: [2, 3]
// expect: ell
