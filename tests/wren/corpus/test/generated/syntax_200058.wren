var v20 = ("-7" * 0)
var v81 = "x,y,z".indexOf("-7")
System.print("%(v20)")
var w0 = 0
while (w0 < 1) {
  w0 = w0 + 1
  class C8 {
    construct new(x) { _x = x }
    x { _x }
    static make(y) { this.new(y) }
    +(other) { type.new(_x + other.x) }
    toString { "C8(%(_x))" }
  }
  System.print(C8.make(10) + C8.new(4294967295))
  System.print([v20, v20])
  if (true) {
    var v27 = "hello"
    for (i2 in [1, 2, 3]) {
      if (i2 == 2) continue
      System.print(v81.toString)
      var v58 = ("line\nbreak" * 3)
      System.print("%(v58)")
      if (i2 > 5) break
    }
    var f2 = Fn.new {|p|
      System.print(v81 is Num ? v81 : "<%("ab".count)>".split("a").join("|"))
      return p
    }
    System.print(f2.call(v81))
  } else {
    System.print("else")
  }
}
var w0 = 0
while (w0 < 2) {
  w0 = w0 + 1
  v81 = v81 == v81
}
// expect error line 34
