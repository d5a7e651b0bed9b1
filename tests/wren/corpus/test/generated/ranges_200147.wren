System.print((0..(-4)).from)
System.print((4..8).contains(3))
System.print(((-3)...(-3)).contains(3))
System.print(((-3)..(-3)).count)
System.print((0..(-3)).isInclusive)
System.print((8..(-1)).max)
System.print((6...3).to)
System.print((4..(-1)).to)
System.print([1, 2, 3, 4, 5][3..1])
System.print("hello"[-3..-1])
// expect: 0
// expect: false
// expect: false
// expect: 1
// expect: true
// expect: 8
// expect: 3
// expect: -1
// expect: [4, 3, 2]
// expect: llo
