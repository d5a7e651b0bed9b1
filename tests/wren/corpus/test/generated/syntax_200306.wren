var v29 = [(-1), "  pad  ", 1, 2]
System.print(v29 is Num ? v29 : ["tab\there", "abc", "Hello World", 4294967295].where {|x| x is Num && x > 3 }.toList.join(","))
System.print(v29 is Num ? v29 : "3.5")
System.print(Fn.new { "abc" }.call())
{
  var f5 = Fn.new {|p|
    var f8 = Fn.new {|p|
      v29 = ""
      System.print(v29 is Num ? v29 : "nan")
      return p
    }
    System.print(f8.call(v29))
    v29 = v29 == v29
    v29 = v29 == v29
    return p
  }
  System.print(f5.call(v29))
}
var w0 = 0
while (w0 < 3) {
  w0 = w0 + 1
  if (("1e3" == String.fromCodePoint(65).replace(" ", "aaa"))) {
    var f5 = Fn.new {|p|
      v29 = (~(["ab"].contains(31) ? 10 : (4294967296 >> 4294967296)))
      return p
    }
    System.print(f5.call(v29))
  } else {
    System.print("else")
  }
}
// expect: 4294967295
// expect: 3.5
// expect: abc
// expect: nan
// expect: [-1,   pad  , 1, 2]
// expect: [-1,   pad  , 1, 2]
// expect: else
// expect: else
// expect: else
