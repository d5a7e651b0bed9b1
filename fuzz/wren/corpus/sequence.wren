#!attr = 1
class B is Sequence {
  construct new() {}
  iterate(i) { i == null ? 0 : (i < 9 ? i + 1 : false) }
  iteratorValue(i) { i }
}
System.print(B.new().map {|x| x * x }.where {|x| x % 2 == 0 }.join(","))
