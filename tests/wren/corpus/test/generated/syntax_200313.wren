var v7 = (-100)
var v8 = "abc"
var v69 = "snow\u2603man"
var v47 = [(-65535), 10, "abc", "tab\there", "na\u00efve"]
var f4 = Fn.new {|p|
  System.print(Fn.new { null }.call())
  return p
}
System.print(f4.call(v8))
System.print(v8)
// expect: null
// expect: abc
// expect: abc
