import "ui" for UI, Rectangle;
import "widgets" for UIGallerySwatch;
class Plugin {
  static createUI() {
    var e = $"_swatchRed";
    e.zOrder = 3;
    for (i in 0...4) e.inset = i / 10;
    Element.new("_nobody").width
  }
  static reflow() { $"_compiled".e }
}
