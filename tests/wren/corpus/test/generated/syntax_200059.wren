var v19 = 3
if (false) {
  System.print(v19 is Num ? v19 : (("caf\u00e9" + "<%(Num)>") + (2...(-2)).map {|x| x * 5 }.toList.join(",")))
} else {
  System.print("else")
}
System.print(Fn.new { 5 }.call())
// expect: else
// expect: 5
