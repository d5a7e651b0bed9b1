class Shape {
  construct new(name) {
    _name = name
    __count = __count == null ? 1 : __count + 1
  }
  name { _name }
  name=(value) { _name = value }
  area { 0 }
  describe() { "%(name) with area %(area)" }
  toString { "Shape(%(_name))" }
  static count { __count }
}

class Square is Shape {
  construct new(side) {
    super("square")
    _side = side
  }
  area { _side * _side }
  side { _side }
  +(other) { Square.new(_side + other.side) }
  [index] { _side * index }
  - { Square.new(-_side) }
}

class Circle is Shape {
  construct new(r) {
    super("circle")
    _r = r
  }
  area { (Num.pi * _r * _r).floor }
  describe() { "round: " + super.describe() }
}

var shapes = [Square.new(0), Circle.new(5), Shape.new("blob")]
for (s in shapes) System.print(s.describe())
System.print(shapes)
System.print(Shape.count)
var sq = Square.new(4)
System.print((sq + Square.new(0)) is Square)
System.print(sq[(-2)])
System.print((-sq).area)
sq.name = "renamed"
System.print(sq.name)
System.print(sq is Shape)
System.print(sq.type)
System.print(sq.type.supertype)
System.print(Square.type)
System.print(sq.area)
// expect: square with area 0
// expect: round: circle with area 78
// expect: blob with area 0
// expect: [Shape(square), Shape(circle), Shape(blob)]
// expect: 3
// expect: true
// expect: -8
// expect: 16
// expect: renamed
// expect: true
// expect: Square
// expect: Shape
// expect: Square metaclass
// expect: 16
