// The gallery's layout script: styles every property kind of the test widgets and places them in
// proportion to the editor's width, as the plug-in's own layout script does.
import "ui" for UI, Element, Point, Size, Rectangle, RGBA
import "widgets" for UIGallerySwatch, UIGalleryBadge

class Plugin {
  static createUI() {
    __red = RGBA.new(171, 75, 95, 255)
    __teal = RGBA.new(40, 160, 150, 255)
    __paper = RGBA.grey(230)

    ($"_swatchRed").fill(__red).border(__red.blacken(0.5)).inset(0.15)
    ($"_swatchTeal").fill(__teal.whiten(0.25)).border(RGBA.grey(20)).inset(0.3)
    var kinds = $"_swatchKinds"
    kinds.filled(true).tilt(-3).emission(300).offsetX(-40000).depth(65535.9)
    kinds.style(2).serial(-1).inset(0.25).weight(0.125)
    kinds.fill(RGBA.new(241.5, 300, -5, 128)).border(__paper)
    ($"_badge").fill(__red.whiten(0.5)).blink(true).border(RGBA.new(20, 20, 60, 255)).inset(0.2)
    ($"_hollow").filled(false).border(__teal)
    ($"_swatchRed").zOrder = 2;
  }

  static reflow() {
    var s = UI.width / UI.defaultWidth
    ($"_swatchRed").position = Rectangle.new(10, 20, 30, 40).scaleByFactor(s)
    ($"_swatchTeal").position = Rectangle.new(60, 20, 120, 80).scaleByFactor(s)
    ($"_swatchKinds").position = Rectangle.new(200, 20, 160, 120).scaleByFactor(s)
    ($"_badge").position = Rectangle.new(380, 40, 150, 90.5).scaleByFactor(s)
    ($"_hollow").position = Rectangle.new(10, 180, 556, 200).scaleByFactor(s)
  }
}
