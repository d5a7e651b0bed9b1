var v47 = 31
System.print(Fn.new { null }.call())
System.print([v47, v47])
if ((String.fromCodePoint(0x10ffff) == "x,y,z")) {
  System.print(v47)
} else {
  System.print("else")
}
var v49 = (-(-"a".count))
System.print(v47.toString)
var v21 = "tab\there".codePoints.toList
// expect: null
// expect: [31, 31]
// expect: else
// expect: 31
