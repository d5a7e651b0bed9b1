var v96 = (~1e-07)
v96 = "tab\there"
if (((1.pow(16) | (~(-1e-07))) >= (-3))) {
  System.print([v96, v96])
} else {
  System.print("else")
}
{
  var v56 = "a-b-c"
  System.print(v96 is Num ? v96 : ("hello".bytes.toList + [4294967295, "1e3", (-4294967295)]).join(","))
  {
    var w2 = 0
    while (w2 < 1) {
      w2 = w2 + 1
      System.print(v96 is Num ? v96 : String.fromCodePoint(8364))
    }
    v56 = (true ? "caf\u00e9".indexOf("hello") : 2147483647)
  }
}
// expect: [tab	here, tab	here]
// expect: 104,101,108,108,111,4294967295,1e3,-4294967295
// expect: €
