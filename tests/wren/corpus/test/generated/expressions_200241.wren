System.print("0x1f".indexOf("aaa"))
System.print(((-2147483647).clamp(31, 5).sqrt >> ((-1e-07).isInteger ? (-1000) : (0.3333333333333333 << 0.3333333333333333))))
System.print(10.pow((-" 42 ".indexOf("-7"))))
System.print((~65535.clamp(5, 1000)))
System.print((-(1000 ^ (-0.3333333333333333)).clamp(3.75, 31)))
System.print((-2.25))
System.print(!"nan".bytes.toList.contains(1.5))
System.print(false)
System.print(true)
System.print((!true || ("hello" == ("abc" + ""))))
System.print("Hello World"[1..-1].replace(" ", "-7"))
System.print("0x1f")
System.print(("abc" * 0).replace("a", "0x1f"))
System.print("caf\u00e9")
System.print("hello".codePoints.toList)
System.print("a-b-c".bytes.toList)
System.print((4...1).map {|x| x * 5 }.toList)
// expect: -1
// expect: 5
// expect: 10
// expect: 4294966295
// expect: -31
// expect: -2.25
// expect: true
// expect: false
// expect: true
// expect: false
// expect: ello-7World
// expect: 0x1f
// expect: 
// expect: café
// expect: [104, 101, 108, 108, 111]
// expect: [97, 45, 98, 45, 99]
// expect: [20, 15, 10]
