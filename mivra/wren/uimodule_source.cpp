// The text of module "ui". Classes in this order: UI, Element, UIElement, Point, Size,
// Rectangle, RGBA. Members ending in "_" serve the module's own classes and the generated ones.
#include "mivra/wren/uimodule.h"

namespace mivra {

const char uiModuleSource[] = R"wren(// The Mivra scripting API, for plug-in scripts.
//
// Scripts do not create widgets: they find the editor's widgets by id and move, show, hide,
// reorder and restyle them. Only the editor's own widgets can be scripted.

class UI {
  foreign static width
  foreign static height
  foreign static defaultWidth
  foreign static defaultHeight

  // The editor's root element.
  static root { UIElement.new("__ROOT__") }

  // The widget of that id as an object of its script class, or null.
  static getElementById(id) { $(id) }
}

// A handle on one widget.
foreign class Element {
  construct new(id) {
    findIdAndBecomeThat_(id)
  }

  foreign width
  foreign height

  position=(rect) { setPosition_(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height) }
  visibility=(v) { setVisibility_(v) }
  zOrder=(z) { setZOrder_(z) }

  foreign findIdAndBecomeThat_(id)
  foreign setPosition_(x, y, w, h)
  foreign setVisibility_(v)
  foreign setZOrder_(z)
  foreign setProp_(nclass, nth, x)
  foreign setPropRGBA_(nclass, nth, r, g, b, a)
  foreign getProp_(nclass, nth)
  foreign getPropRGBA_(nclass, nth, ch)
}

// The base of every widget class of module "widgets".
class UIElement {
  construct new(id) {
    _e = Element.new(id)
  }

  width { _e.width }
  height { _e.height }

  position=(rect) { _e.position = rect }
  position(rect) {
    _e.position = rect
    return this
  }

  visibility=(v) { _e.visibility = v }
  visibility(v) {
    _e.visibility = v
    return this
  }

  zOrder=(z) { _e.zOrder = z }
  zOrder(z) {
    _e.zOrder = z
    return this
  }

  e { _e }
}

class Point {
  construct new(x, y) {
    _x = x
    _y = y
  }
  x { _x }
  y { _y }
  x(newX) { _x = newX }
  y(newY) { _y = newY }
}

class Size {
  construct new(width, height) {
    _width = width
    _height = height
  }
  width { _width }
  height { _height }
  width(newW) { _width = newW }
  height(newH) { _height = newH }
}

class Rectangle {
  construct new(x, y, width, height) {
    _orig = Point.new(x, y)
    _size = Size.new(width, height)
  }
  construct new(orig, size) {
    _orig = orig
    _size = size
  }
  origin { _orig }
  size { _size }

  // Each edge scaled and rounded on its own, halves away from zero.
  scaleByFactor(scale) {
    var left = (_orig.x * scale).round
    var top = (_orig.y * scale).round
    var right = ((_orig.x + _size.width) * scale).round
    var bottom = ((_orig.y + _size.height) * scale).round
    return Rectangle.new(left, top, right - left, bottom - top)
  }
}

// Components are plain numbers; a widget clamps them to 0..255 when a colour is written.
class RGBA {
  construct new(r, g, b, a) {
    _r = r
    _g = g
    _b = b
    _a = a
  }

  // Towards white by f (0 keeps the colour, 1 gives white); alpha kept.
  whiten(f) { RGBA.new(_r + (255 - _r) * f, _g + (255 - _g) * f, _b + (255 - _b) * f, _a) }
  // Towards black by f (0 keeps the colour, 1 gives black); alpha kept.
  blacken(f) { RGBA.new(_r * (1 - f), _g * (1 - f), _b * (1 - f), _a) }
  withAlpha(a) { RGBA.new(_r, _g, _b, a) }

  static grey(v) { RGBA.new(v, v, v, 255) }
  static grey(v, alpha) { RGBA.new(v, v, v, alpha) }

  r { _r }
  g { _g }
  b { _b }
  a { _a }
  r=(x) { _r = x }
  g=(x) { _g = x }
  b=(x) { _b = x }
  a=(x) { _a = x }
}
)wren";

} // namespace mivra
