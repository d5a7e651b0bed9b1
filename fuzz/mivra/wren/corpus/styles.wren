import "ui" for UI, Element, Point, Size, Rectangle, RGBA
import "widgets" for UIGallerySwatch, UIGalleryBadge
class Plugin {
  static createUI() {
    var s = $"_swatchKinds"
    s.fill(RGBA.new(1, 2, 3, 4).whiten(0.5)).tilt(-129).emission(256).offsetX(1e9).serial(-2).weight(0/0)
    s.e.setProp_(0, 10, 1)
    ($"_badge").blink(1).fill(RGBA.grey(9, 300))
    System.print([s.tilt, s.fill.r, UI.width])
  }
  static reflow() {
    var s = UI.width / UI.defaultWidth
    ($"_hollow").position = Rectangle.new(-5, 2147483600, 100, 100).scaleByFactor(s)
    ($"_badge").visibility(false).zOrder(-2147483648)
    UI.root.position = Rectangle.new(0, 0, UI.width, UI.height + 1)
  }
}
