"""Random small Wren programs for differential testing.

Each generator returns the text of a complete program that prints what it computes. The
programs stay deterministic (no clock, no printing of maps with several keys, whose order is
not defined) and small (well under a second). Some end in a runtime error on purpose; a few
do not compile.
"""
import random

INTS = [0, 1, 2, 3, 5, 7, 10, 16, 31, 100, 255, 1000, 65535, 2147483647, 4294967295, 4294967296]
NUMS = INTS + [0.5, 1.5, 2.25, 3.75, 0.1, 1e-7, 1e15, 1e21, 123.456, 1 / 3]
WORDS = ["", "a", "ab", "abc", "hello", "Hello World", "x,y,z", "  pad  ", "wren", "aaa", "a-b-c",
         "caf\\u00e9", "\\u00e9t\\u00e9", "na\\u00efve", "tab\\there", "line\\nbreak", "snow\\u2603man",
         "12", "3.5", "-7", "0x1f", "1e3", "nan", " 42 "]


class Gen:
    def __init__(self, seed):
        self.r = random.Random(seed)
        self.depth = 0

    def pick(self, xs):
        return self.r.choice(xs)

    def chance(self, p):
        return self.r.random() < p

    # Literals -------------------------------------------------------------------------

    def num(self):
        n = self.pick(NUMS)
        if self.chance(0.3):
            n = -n
        text = repr(n) if isinstance(n, float) else str(n)
        if text.startswith("-"):
            return "(" + text + ")"
        return text

    def small_int(self, lo=-3, hi=6):
        n = self.r.randint(lo, hi)
        return "(%d)" % n if n < 0 else str(n)

    def word(self):
        return '"%s"' % self.pick(WORDS)

    # Expressions by type ----------------------------------------------------------------

    def num_expr(self, d=0):
        if d > 2 or self.chance(0.35):
            return self.num()
        k = self.r.randint(0, 9)
        a = self.num_expr(d + 1)
        b = self.num_expr(d + 1)
        if k == 0:
            return "(%s %s %s)" % (a, self.pick(["+", "-", "*", "/", "%"]), b)
        if k == 1:
            return "(%s %s %s)" % (a, self.pick(["&", "|", "^", "<<", ">>"]), b)
        if k == 2:
            return "%s.%s" % (a, self.pick(["abs", "floor", "ceil", "round", "truncate", "sign", "fraction",
                                             "sqrt", "sin", "cos", "log", "exp", "cbrt", "log2", "atan"]))
        if k == 3:
            return "%s.%s(%s)" % (a, self.pick(["min", "max", "pow", "atan"]), b)
        if k == 4:
            return "%s.clamp(%s, %s)" % (a, self.num(), self.num())
        if k == 5:
            return "(-%s)" % a
        if k == 6:
            return "(~%s)" % a
        if k == 7:
            return "%s.count" % self.str_expr(d + 1)
        if k == 8:
            return "(%s ? %s : %s)" % (self.bool_expr(d + 1), a, b)
        return "%s.indexOf(%s)" % (self.word(), self.word())

    def str_expr(self, d=0):
        if d > 2 or self.chance(0.4):
            return self.word()
        k = self.r.randint(0, 9)
        if k == 0:
            return "(%s + %s)" % (self.str_expr(d + 1), self.str_expr(d + 1))
        if k == 1:
            return '"<%%(%s)>"' % self.any_expr(d + 1)
        if k == 2:
            return "%s.toString" % self.num_expr(d + 1)
        if k == 3:
            return "%s.%s" % (self.str_expr(d + 1), self.pick(["trim()", "trimStart()", "trimEnd()"]))
        if k == 4:
            return "%s.replace(%s, %s)" % (self.str_expr(d + 1), self.pick(['"a"', '"l"', '","', '" "']), self.word())
        if k == 5:
            return "(%s * %s)" % (self.str_expr(d + 1), self.r.randint(0, 3))
        if k == 6:
            return "%s[%s]" % (self.word(), self.pick(["0..1", "1..-1", "0...0", "-2..-1", "0", "1", "-1"]))
        if k == 7:
            return "%s.join(%s)" % (self.list_expr(d + 1), self.pick(['","', '""', '" - "']))
        if k == 8:
            return "String.fromCodePoint(%s)" % self.pick(["65", "97", "233", "8364", "128512", "0x10ffff"])
        return "%s.split(%s).join(\"|\")" % (self.str_expr(d + 1), self.pick(['","', '" "', '"a"', '"ab"']))

    def bool_expr(self, d=0):
        if d > 2 or self.chance(0.3):
            return self.pick(["true", "false"])
        k = self.r.randint(0, 7)
        if k == 0:
            return "(%s %s %s)" % (self.num_expr(d + 1), self.pick(["<", "<=", ">", ">=", "==", "!="]), self.num_expr(d + 1))
        if k == 1:
            return "(%s %s %s)" % (self.bool_expr(d + 1), self.pick(["&&", "||"]), self.bool_expr(d + 1))
        if k == 2:
            return "!%s" % self.bool_expr(d + 1)
        if k == 3:
            return "(%s == %s)" % (self.str_expr(d + 1), self.str_expr(d + 1))
        if k == 4:
            return "%s.%s(%s)" % (self.str_expr(d + 1), self.pick(["contains", "startsWith", "endsWith"]), self.word())
        if k == 5:
            return "(%s is %s)" % (self.any_expr(d + 1), self.pick(["Num", "String", "Bool", "List", "Object", "Sequence"]))
        if k == 6:
            return "%s.%s" % (self.num_expr(d + 1), self.pick(["isInteger", "isNan", "isInfinity"]))
        return "%s.contains(%s)" % (self.list_expr(d + 1), self.num())

    def list_expr(self, d=0):
        if d > 2 or self.chance(0.4):
            n = self.r.randint(0, 5)
            return "[%s]" % ", ".join(self.num() if self.chance(0.7) else self.word() for _ in range(n))
        k = self.r.randint(0, 7)
        if k == 0:
            return "(%s + %s)" % (self.list_expr(d + 1), self.list_expr(d + 1))
        if k == 1:
            return "(%s * %s)" % (self.list_expr(d + 1), self.r.randint(0, 2))
        if k == 2:
            return "(%s..%s).toList" % (self.small_int(), self.small_int())
        if k == 3:
            return "(%s...%s).map {|x| x * %s }.toList" % (self.small_int(), self.small_int(), self.small_int())
        if k == 4:
            return "%s.where {|x| x is Num && x > %s }.toList" % (self.list_expr(d + 1), self.small_int())
        if k == 5:
            return "%s[%s]" % (self.list_expr(d + 1), self.pick(["0..-1", "1..-1", "0...0", "-2..-1"]))
        if k == 6:
            return "%s.bytes.toList" % self.str_expr(d + 1)
        return "%s.codePoints.toList" % self.str_expr(d + 1)

    def any_expr(self, d=0):
        k = self.r.randint(0, 4)
        return [self.num_expr, self.str_expr, self.bool_expr, self.list_expr,
                lambda d: self.pick(["null", "1..3", "2...5", "Num", "String", "Object"])][k](d)

    # Programs by theme ----------------------------------------------------------------

    def prints(self, expr_fn, n):
        return "\n".join("System.print(%s)" % expr_fn() for _ in range(n))

    def program_expressions(self):
        lines = [self.prints(self.num_expr, 6), self.prints(self.bool_expr, 4), self.prints(self.str_expr, 4),
                 self.prints(self.list_expr, 3)]
        return "\n".join(lines) + "\n"

    def program_numbers(self):
        out = []
        specials = ["0", "-0", "1/0", "-1/0", "0/0", "1e300 * 1e10", "0.1 + 0.2", "1/3", "2/3", "100000000000000",
                    "1e14", "1e15", "123456789012345678", "0.000001", "0.0000001", "1.5e-7", "Num.pi", "Num.tau",
                    "Num.largest", "Num.smallest", "Num.maxSafeInteger", "Num.minSafeInteger", "255.5", "-12.25"]
        for _ in range(12):
            e = self.pick(specials) if self.chance(0.5) else self.num_expr()
            op = self.pick(["", ".floor", ".ceil", ".round", ".truncate", ".fraction", ".sign", ".abs",
                            ".isInteger", ".toString", " * 10", " + 0.5"])
            out.append("System.print((%s)%s)" % (e, op))
        for _ in range(4):
            out.append('System.print(Num.fromString(%s))' % self.word())
        return "\n".join(out) + "\n"

    def program_strings(self):
        out = ['var s = %s' % self.str_expr()]
        for _ in range(10):
            m = self.pick(["s.count", "s.bytes.count", "s.codePoints.toList", "s.indexOf(\"a\")", "s.trim()",
                           "s.startsWith(\"a\")", "s + \"!\"", "s * 2", "s.contains(\"l\")", "s.split(\"a\")",
                           "s.replace(\"a\", \"A\")", "s.toString", "s == \"abc\"", "s.endsWith(\"c\")",
                           "s.bytes.toList", "s.isEmpty", "s.map {|c| c + c }.join()", "s.where {|c| c != \"a\" }.join()",
                           "s.take(2).join(\",\")", "s.skip(1).join(\",\")", "s.indexOf(\"b\", 0)", "s.trimEnd(\"c\")"])
            out.append("System.print(%s)" % m)
            if self.chance(0.3):
                out.append("s = %s" % self.str_expr())
        out.append('System.print("%s%%(s)%s")' % (self.pick(["", "[", "a b "]), self.pick(["", "]", "!"])))
        return "\n".join(out) + "\n"

    def program_lists(self):
        out = ["var l = %s" % self.list_expr()]
        for _ in range(12):
            k = self.r.randint(0, 13)
            if k == 0:
                out.append("l.add(%s)" % self.num())
            elif k == 1:
                out.append("l.insert(%s, %s)" % (self.pick(["0", "-1", "l.count"]), self.num()))
            elif k == 2:
                out.append("if (l.count > 0) System.print(l.removeAt(%s))" % self.pick(["0", "-1"]))
            elif k == 3:
                out.append("System.print(l.remove(%s))" % self.num())
            elif k == 4:
                out.append("System.print(l.indexOf(%s))" % self.num())
            elif k == 5:
                out.append("if (l.count > 1) l.swap(0, l.count - 1)")
            elif k == 6:
                out.append("System.print(l.where {|x| x is Num }.map {|x| x * 2 }.toList)")
            elif k == 7:
                out.append("System.print(l.count {|x| x is Num && x > 1 })")
            elif k == 8:
                out.append("System.print(l.where {|x| x is Num }.reduce(0) {|a, b| a + b })")
            elif k == 9:
                out.append("{\n  var n = l.where {|x| x is Num }.toList\n  n.sort()\n  System.print(n)\n}")
            elif k == 10:
                out.append("System.print(l[%s])" % self.pick(["0..-1", "1..-1", "-1..0", "0...l.count"]))
            elif k == 11:
                out.append("System.print(l.isEmpty)\nSystem.print(l.join(\",\"))")
            elif k == 12:
                out.append("for (x in l) System.write(\"%(x);\")\nSystem.print()")
            else:
                out.append("System.print(l.all {|x| x != null })\nSystem.print(l.any {|x| x == 1 })")
            out.append("System.print(l)")
        return "\n".join(out) + "\n"

    def program_maps(self):
        keys = [self.num() if self.chance(0.5) else self.word() for _ in range(6)] + ["null", "true", "(1..2)"]
        out = ["var m = {}"]
        for _ in range(14):
            k = self.pick(keys)
            c = self.r.randint(0, 6)
            if c <= 2:
                out.append("m[%s] = %s" % (k, self.any_expr(1)))
            elif c == 3:
                out.append("System.print(m.remove(%s))" % k)
            elif c == 4:
                out.append("System.print(m.containsKey(%s))" % k)
            elif c == 5:
                out.append("System.print(m[%s])" % k)
            else:
                out.append("System.print(m.count)")
        # Iteration order is not defined: look every key up instead.
        out.append("for (k in [%s]) System.print([k, m.containsKey(k), m[k]])" % ", ".join(keys))
        out.append("System.print(m.values.count)\nSystem.print(m.keys.count)")
        out.append("var n = {}\nfor (i in 1..%d) n[i] = i * i\nvar t = 0\nfor (e in n) t = t + e.key + e.value\nSystem.print(t)"
                   % self.r.randint(0, 40))
        out.append("for (i in 1..%d) n.remove(i)\nSystem.print(n.count)" % self.r.randint(0, 40))
        out.append("var one = {%s: 1}\nSystem.print(one)" % self.pick(keys))
        return "\n".join(out) + "\n"

    def program_ranges(self):
        out = []
        for _ in range(8):
            a, b = self.small_int(-5, 8), self.small_int(-5, 8)
            op = self.pick(["..", "..."])
            r = "(%s%s%s)" % (a, op, b)
            m = self.pick(["toList", "from", "to", "min", "max", "isInclusive", "count", "toString",
                           "map {|x| x * x }.toList", "reduce(0) {|a, b| a + b }", "contains(3)", "isEmpty"])
            out.append("System.print(%s.%s)" % (r, m))
        out.append('System.print([1, 2, 3, 4, 5][%s])' % self.pick(["1..3", "1...3", "-3..-1", "3..1", "0...0"]))
        out.append('System.print("hello"[%s])' % self.pick(["1..3", "1...3", "-3..-1", "3..1", "0...0"]))
        return "\n".join(out) + "\n"

    def program_closures(self):
        n = self.r.randint(1, 5)
        body = self.pick(["i * 2", "i + base", "i * i - base", "\"%(i)!\""])
        return """var base = %d
var fns = []
for (i in 1..%d) fns.add(Fn.new { %s })
for (f in fns) System.print(f.call())
var counter = Fn.new {
  var count = 0
  return Fn.new { count = count + %d }
}.call()
System.print(counter.call())
System.print(counter.call())
var adder = Fn.new {|a, b| a + b }
System.print(adder.call(%s, %s))
System.print(adder.arity)
var compose = Fn.new {|f, g| Fn.new {|x| f.call(g.call(x)) } }
System.print(compose.call(Fn.new {|x| x + 1 }, Fn.new {|x| x * 3 }).call(%d))
var i = 0
while (i < %d) {
  i = i + 1
  if (i == %d) continue
  if (i > %d) break
  System.write(i)
}
System.print()
""" % (self.r.randint(0, 9), n, body, self.r.randint(1, 4), self.num(), self.num(), self.r.randint(0, 9),
       self.r.randint(0, 8), self.r.randint(0, 8), self.r.randint(0, 8))

    def program_classes(self):
        op = self.pick(["+", "-", "*", "==", "<"])
        return """class Shape {
  construct new(name) {
    _name = name
    __count = __count == null ? 1 : __count + 1
  }
  name { _name }
  name=(value) { _name = value }
  area { 0 }
  describe() { "%%(name) with area %%(area)" }
  toString { "Shape(%%(_name))" }
  static count { __count }
}

class Square is Shape {
  construct new(side) {
    super("square")
    _side = side
  }
  area { _side * _side }
  side { _side }
  %s(other) { Square.new(_side %s other.side) }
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

var shapes = [Square.new(%s), Circle.new(%s), Shape.new("blob")]
for (s in shapes) System.print(s.describe())
System.print(shapes)
System.print(Shape.count)
var sq = Square.new(%s)
System.print((sq %s Square.new(%s)) is Square)
System.print(sq[%s])
System.print((-sq).area)
sq.name = "renamed"
System.print(sq.name)
System.print(sq is Shape)
System.print(sq.type)
System.print(sq.type.supertype)
System.print(Square.type)
System.print(%s)
""" % (op, op if op in "+-*" else "+", self.small_int(0, 5), self.small_int(0, 5), self.small_int(0, 5), op,
       self.small_int(0, 5), self.small_int(), self.pick(["Shape.count", "sq.area", "sq.toString", "Circle.new(1).area"]))

    def program_fibers(self):
        return """var gen = Fiber.new {
  for (i in 1..%d) Fiber.yield(i * %d)
  return "done"
}
while (!gen.isDone) System.print(gen.call())
var echo = Fiber.new {|first|
  System.print("got %%(first)")
  var second = Fiber.yield(first + 1)
  System.print("then %%(second)")
  return second * 2
}
System.print(echo.call(%s))
System.print(echo.call(%s))
System.print(echo.isDone)
var failing = Fiber.new {
  %s
}
System.print(failing.try())
System.print(failing.error)
System.print(failing.isDone)
var main = Fiber.current
var other = Fiber.new {
  System.print("in other")
  main.transfer("back")
}
System.print(other.transfer())
var nested = Fiber.new {
  var inner = Fiber.new { Fiber.abort("inner failed") }
  System.print(inner.try())
  Fiber.yield("outer yield")
}
System.print(nested.call())
""" % (self.r.randint(0, 5), self.r.randint(1, 3), self.small_int(), self.small_int(),
       self.pick(['Fiber.abort("broken")', "1 + null", '"x".missing', "[1][5]", 'Fiber.abort(42)',
                  "null.foo", "var z = {}[[]]", "Num.fromString(1)"]))

    def program_errors(self):
        # Prints a little, then fails at one of many places, maybe inside methods or fibers.
        failure = self.pick([
            "1 + \"a\"", "\"a\" + 1", "[1, 2][2]", "[1, 2][-3]", "[1, 2][1.5]", "var z = {}\nz[[1]] = 2", "null.foo",
            "3.bar(1, 2)", "Fiber.abort(\"stop\")", "Fiber.abort(%s)" % self.num(), "Fiber.abort([1])",
            "\"abc\"[10]", "\"abc\" * -1", "[1] * 1.5", "List.filled(-1, 0)", "(1..2).iterate(\"x\")",
            "String.fromCodePoint(-1)", "String.fromByte(256)", "Num.fromString(3)", "1.atan(\"x\")",
            "1.min(null)", "2.pow(\"2\")", "3.max([])", "5.clamp(\"a\", 1)", "\"a\".split(\"\")",
            "[3, 1, 2].sort(1)", "[].reduce {|a, b| a }", "Fn.new(3)", "Fiber.new(1)", "1 is 2",
            "Object.new()", "Foo.new().missing", "Foo.new().fail()", "Foo.bar", "[1, 2].insert(5, 0)",
            "\"x\".indexOf(\"x\", 5)", "(1..3).join(1)", "[1].skip(-1)", "Fiber.new {}.call().call()",
        ])
        return """class Foo {
  construct new() {}
  fail() { helper(%s) }
  helper(x) { x.nope }
}
System.print("start")
System.print(%s)
%s
System.print("not reached")
""" % (self.num(), self.num_expr(), failure)

    # Statements nested at random: blocks, branches, loops, local functions and classes.
    def statement(self, depth, names):
        k = self.r.randint(0, 11 if depth < 3 else 4)
        pad = "  " * depth
        if k <= 1 or not names:
            name = "v%d" % self.r.randint(0, 99)
            names.append(name)
            return pad + "var %s = %s" % (name, self.pick([self.num_expr(), self.str_expr(), self.list_expr()]))
        v = self.pick(names)
        if k == 2:
            return pad + "System.print(%s)" % self.pick([v, "%s.toString" % v, '"%%(%s)"' % v, "[%s, %s]" % (v, v)])
        if k == 3:
            return pad + "%s = %s" % (v, self.pick([self.num_expr(), self.str_expr(), "%s == %s" % (v, v)]))
        if k == 4:
            return pad + "System.print(%s is Num ? %s : %s)" % (v, v, self.str_expr())
        inner = list(names)
        body = "\n".join(self.statement(depth + 1, inner) for _ in range(self.r.randint(1, 3)))
        if k == 5:
            return pad + "if (%s) {\n%s\n%s} else {\n%s  System.print(\"else\")\n%s}" % (
                self.bool_expr(), body, pad, pad, pad)
        if k == 6:
            counter = "i%d" % depth
            return pad + "for (%s in %s) {\n%s  if (%s == %s) continue\n%s\n%s  if (%s > %s) break\n%s}" % (
                counter, self.pick(["0..3", "[1, 2, 3]", "\"abc\"", "(4..1)", "[]"]), pad, counter, self.small_int(),
                body, pad, counter, self.small_int(), pad)
        if k == 7:
            counter = "w%d" % depth
            return pad + "var %s = 0\n%swhile (%s < %d) {\n%s  %s = %s + 1\n%s\n%s}" % (
                counter, pad, counter, self.r.randint(0, 3), pad, counter, counter, body, pad)
        if k == 8:
            return pad + "{\n%s\n%s}" % (body, pad)
        if k == 9:
            fn = "f%d" % self.r.randint(0, 9)
            return pad + "var %s = Fn.new {|p|\n%s\n%s  return p\n%s}\n%sSystem.print(%s.call(%s))" % (
                fn, body, pad, pad, pad, fn, self.pick(names))
        if k == 10:
            cls = "C%d" % self.r.randint(0, 9)
            # Its methods name it through `this`: from a block, a method sees module variables only.
            return (pad + "class %s {\n%s  construct new(x) { _x = x }\n%s  x { _x }\n%s  static make(y) { this.new(y) }\n"
                    "%s  +(other) { type.new(_x + other.x) }\n%s  toString { \"%s(%%(_x))\" }\n%s}\n"
                    "%sSystem.print(%s.make(%s) + %s.new(%s))") % (
                cls, pad, pad, pad, pad, pad, cls, pad, pad, cls, self.num(), cls, self.num())
        return pad + "System.print(Fn.new { %s }.call())" % self.pick([self.num_expr(), self.str_expr(), "null"])

    def program_syntax(self):
        names = []
        return "\n".join(self.statement(0, names) for _ in range(self.r.randint(3, 8))) + "\n"

    # A program of another kind with one small damage: most no longer compile.
    def program_damaged(self):
        _, text = self.program(self.pick(["expressions", "syntax", "classes", "closures", "strings"]))
        i = self.r.randrange(len(text))
        damage = self.r.randint(0, 3)
        if damage == 0:
            return text[:i] + text[i + 1:]
        if damage == 1:
            return text[:i] + self.pick(list("(){}[].,=+-*/%<>!&|^?:#_\"\n ")) + text[i:]
        if damage == 2:
            j = self.r.randrange(len(text))
            return text[:i] + text[j:j + self.r.randint(1, 5)] + text[i:]
        lines = text.split("\n")
        k = self.r.randrange(len(lines))
        return "\n".join(lines[:k] + lines[k + 1:])

    def program(self, kind=None):
        kinds = ["expressions", "numbers", "strings", "lists", "maps", "ranges", "closures", "classes",
                 "fibers", "errors", "syntax", "damaged"]
        kind = kind or self.pick(kinds)
        return kind, getattr(self, "program_" + kind)()
