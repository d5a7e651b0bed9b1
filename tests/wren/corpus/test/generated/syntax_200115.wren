var v19 = "-7"[-2..-1]
var f3 = Fn.new {|p|
  System.print(v19 is Num ? v19 : "<%(Num)>".trimEnd())
  var v62 = (1...3).map {|x| x * 5 }.toList.where {|x| x is Num && x > 6 }.toList
  var v41 = (false ? (-1.5) : 1e-07)
  return p
}
System.print(f3.call(v19))
var v11 = ((-0.1) * (true ? (-1e+21) : 1.5).min(0))
var v33 = "a"[1..-1]
var v11 = "-7"
// expect error line 11
