System.print(((-1)...(-1)).contains(3))
System.print(((-1)..2).from)
System.print((2...5).max)
System.print((8..(-3)).isInclusive)
System.print((4...7).to)
System.print((5..(-3)).contains(3))
System.print((1..(-1)).max)
System.print((1...(-5)).min)
System.print([1, 2, 3, 4, 5][3..1])
System.print("hello"[3..1])
// expect: false
// expect: -1
// expect: 5
// expect: true
// expect: 7
// expect: true
// expect: 1
// expect: -5
// expect: [4, 3, 2]
// expect: lle
