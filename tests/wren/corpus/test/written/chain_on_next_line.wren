// A method call chain goes on after one line break when the next line starts with '.',
// whatever expression it continues; the chain binds as it would on one line.
class Badge {
  construct new() { _fills = [] }
  $ { this }
  fill(n) {
    _fills.add(n)
    return this
  }
  fills { _fills }
  label { _label }
  label=(text) { _label = text }
  count {
    return _fills
      .count
  }
  again {
    return this
      .fill(0)
  }
  static make {
    __made = Badge.new()
    return __made
      .fill(9)
  }
}

var b = Badge.new()

// A statement that starts with a parenthesis.
($b)
  .fill(1)
  .fill(2)
System.print(b.fills) // expect: [1, 2]

(b)
  .fill(3)
System.print(b
  .count) // expect: 3

{
  ($b)
    .fill(4)
}
System.print(b.again.count) // expect: 5

($b)
  .label = "set"
System.print(b.label) // expect: set

// Literals and other expressions.
System.print("abc"
  .count) // expect: 3
System.print("a%(1 + 1)c"
  .count) // expect: 3
System.print([1, 2]
  .count) // expect: 2
System.print({1: 2}
  .count) // expect: 1
System.print(true
  .toString) // expect: true
System.print(null
  .toString) // expect: null
System.print((1..3)
  .toList) // expect: [1, 2, 3]
System.print(Fn.new { 5 }
  .call()) // expect: 5
System.print([3, 1, 2][0]
  .toString) // expect: 3
System.print(Badge.make.fills) // expect: [9]

// On one line the chain binds tighter than a sign or an operator; over two lines too.
System.print(-2
  .abs) // expect: -2
System.print(1 + "ab"
  .count) // expect: 3
