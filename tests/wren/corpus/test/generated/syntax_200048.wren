var v38 = ["aaa", (-7), 1]
var v39 = "0x1f"
System.print("%(v39)")
for (i0 in (4..1)) {
  if (i0 == 2) continue
  if ("hello".replace(" ", "1e3").contains("12")) {
    System.print(v39 is Num ? v39 : "12")
  } else {
    System.print("else")
  }
  if (i0 > 0) break
}
v39 = "0x1f"
System.print("%(v39)")
var v28 = ["1e3", "a-b-c", 31, 4294967295, "wren"][1..-1].where {|x| x is Num && x > 5 }.toList.join(" - ")
// expect: 0x1f
// expect: else
// expect: 0x1f
