// The editor's look and most of its layout. `createUI` styles the widgets once, when the editor is
// built; `reflow` places them in proportion to the editor's width whenever it is laid out. The
// editor itself places what is not here (push-button rows, pitch spots, hot-spot radii, the two
// whole-window layers, the console) right after `reflow`.
// Colours stay plain numbers until they reach a widget, which clamps and truncates them.
import "ui" for UI, Element, Point, Size, Rectangle, RGBA
import "widgets" for UIWindowResizer, UIRawSlider, UIImageKnob, UIGlobalHint, UIPushRadio, UIClickableValue, UIEQView, UIXYController, UICondSwitch, UIPingPongPictoControl, UITapTempo, UILogo, UIVelmorConsoleHint, UIRevSelector

class Plugin {
  static createUI() {
    setupEverything()
  }

  static setupEverything() {
    __red = RGBA.new(171, 75, 95, 255)
    __magenta = RGBA.new(250, 120, 200, 255)
    __white = RGBA.new(255, 255, 255, 255)
    __black = RGBA.new(0, 0, 0, 255)
    __palePink = RGBA.new(166, 136, 147, 255)
    __hovered = RGBA.new(210 * 1.15, 136 * 1.15, 147 * 1.15, 255)
    __trail = RGBA.new(166 * 1.15, 136 * 1.15, 147 * 1.15, 255)

    resizer($"_resizer")

    largeKnob($"_knobPitch")
    normalKnob($"_knobFormant").trailMinAngle(-0.665 * 3).trailMaxAngle(1.995)
    normalKnob($"_knobTransient")
    normalKnob($"_knobStereoLink")
    smallKnob($"_knobLRShift")
    rotateKnob($"_knobRotate").trailBaseAngle(0)
    rotateKnob($"_knobDiffusion").trailBaseAngle(-3.14 * 0.5)

    slider($"_sliderDryWet").trailBase(0.0).sensivity(0.35)
    slider($"_sliderOutGain").trailBase(0.5).sensivity(0.35)

    switch($"_switchEnabled")
    switchbis($"_switchEnabled2")
    for (id in ["_switchRate", "_switchGame", "_switchTube", "_switchRobot"]) switch2($(id))
    revSelector($"_revSelector")
    for (id in ["_switchDelay", "_switchDisplay", "_switchOutput"]) switch3($(id))

    ($"_globalHint").textColor(RGBA.new(255, 250, 255, 255)).textColorError(RGBA.new(255, 200, 220, 255))

    clickable3($"_link0")
    clickable3($"_link100")
    clickable4($"_formant0")
    for (id in ["_pitch0", "_pitch12", "_pitchm12", "_pitch24", "_pitchm24"]) clickable0($(id))
    for (id in ["_pitch19", "_pitchm19", "_pitch7", "_pitchm7"]) clickable1($(id))
    for (id in ["_pitch10", "_pitchm10", "_pitch3", "_pitchm3", "_pitch4", "_pitchm4", "_pitch5", "_pitchm5", "_pitch17", "_pitchm17"]) {
      clickable2($(id))
    }

    eqView($"_eqView")
    xyController($"_xyController")
    pingpong($"_pingpongControl")
    tapTempo($"_tapTempo")
    logo($"_logo")
    consoleHint($"_consoleHint")
  }

  static resizer(w) {
    w.color(__red.blacken(0.4)).colorHovered(__red).colorDragged(__red.whiten(0.9))
    w.colorCannotResize(__black).zOrder(1)
    return w
  }

  // The pitch knob: a picture knob ringed by LEDs.
  static largeKnob(k) {
    k.diffuseInterpolation(1).depthInterpolation(0).materialInterpolation(1).oversampleTexture(1.5)
    k.numLEDs(17).LEDDepth(30000).knobRadius(0.75).style(0).LEDRadiusMax(0.05).LEDRadiusMin(0.02)
    k.LEDDistanceFromCenter(0.78).LEDDistanceFromCenterDragged(0.78)
    k.LEDDiffuseLit(RGBA.new(96, 96, 96, 255)).LEDDiffuseUnlit(RGBA.new(96, 96, 96, 0))
    k.knobMaterial(RGBA.new(200, 160, 255, 0)).knobDiffuse(RGBA.new(180, 180, 180, 0))
    k.hasTrail(false).litTrailDiffuse(__red.withAlpha(0)).unlitTrailDiffuse(RGBA.new(0, 0, 0, 0))
    k.trailRadiusMin(0.99).trailRadiusMax(1.0).trailOffsetX(0).trailOffsetY(0)
    k.trailMinAngle(-2.4).trailBaseAngle(0).trailMaxAngle(2.4).hasAlternateTrail(false)
    k.animationTimeConstant(20).emissive(0).emissiveHovered(10).emissiveDragged(20)
    return k
  }

  static normalKnob(k) {
    k.diffuseInterpolation(1).depthInterpolation(0).materialInterpolation(1).oversampleTexture(1.3)
    k.knobDiffuse(RGBA.new(250, 250, 250, 0)).knobMaterial(RGBA.new(100, 255, 192, 255))
    k.style(1).hasTrail(false).knobRadius(0.85).numLEDs(1).LEDRadiusMin(-0.1).LEDRadiusMax(0.1)
    k.LEDDiffuseLit(RGBA.new(50, 50, 50, 0)).LEDDiffuseUnlit(RGBA.new(50, 50, 50, 0))
    k.LEDMaterial(RGBA.new(128, 255, 128, 255))
    k.LEDDistanceFromCenter(0.91).LEDDistanceFromCenterDragged(0.91).LEDDepth(30000)
    k.animationTimeConstant(20).emissive(0).emissiveHovered(25).emissiveDragged(50)
    k.trailMinAngle(-0.74 * 3).trailBaseAngle(0).trailMaxAngle(0.74 * 3)
    return k
  }

  // Returns nothing: nothing is chained after it.
  static smallKnob(k) {
    k.style(2).knobDiffuse(RGBA.grey(180, 0)).knobMaterial(RGBA.new(200, 128, 255, 255))
    k.knobRadius(0.58).numLEDs(25).LEDRadiusMin(0.2).LEDRadiusMax(0.13)
    k.LEDDiffuseLit(RGBA.new(0, 0, 0, 0)).LEDDiffuseUnlit(RGBA.new(0, 0, 0, 0))
    k.LEDMaterial(RGBA.new(128, 128, 255, 255))
    k.LEDDistanceFromCenter(0.75).LEDDistanceFromCenterDragged(0.73).LEDDepth(65000)
    k.litTrailDiffuse(__red.blacken(0.7).withAlpha(0)).unlitTrailDiffuse(__red.whiten(1.0).withAlpha(0))
    k.trailRadiusMin(0.5).trailRadiusMax(0.97)
    k.trailMinAngle(-3.1415 * 0.75).trailMaxAngle(3.1415 * 0.75).trailBaseAngle(0)
    k.animationTimeConstant(10).emissiveHovered(60).emissiveDragged(120)
  }

  // The two small delay knobs; the widget clamps the lit trail's alpha.
  static rotateKnob(k) {
    k.style(2).zOrder(2).knobDiffuse(__trail.withAlpha(0)).knobMaterial(RGBA.new(255, 40, 255, 255))
    k.knobRadius(0.45).numLEDs(0)
    k.litTrailDiffuse(__palePink.whiten(0.2).withAlpha(300)).unlitTrailDiffuse(__palePink.blacken(0.07).withAlpha(0))
    k.trailMinAngle(-3.14 * 0.5).trailMaxAngle(3.14 * 0.5).trailRadiusMin(0.59).trailRadiusMax(1.12)
    k.emissiveHovered(100).emissiveDragged(200).enableSectionOnUse(true)
    return k
  }

  static slider(s) {
    var dark = RGBA.new(46, 48, 62, 255)
    s.type(1).vertical(true).colorOff(RGBA.new(29, 30, 37, 255)).colorTrail(__trail)
    s.colorDragged(__palePink.whiten(0.9)).colorHovered(__hovered).colorDisabled(dark.whiten(0.3))
    s.colorPotentialHandle(RGBA.grey(0, 0)).handleMarkWidth(0.13)
    s.colorHandleMark(dark.blacken(0.7).withAlpha(100)).colorHandleMarkDragged(dark.blacken(0.7).withAlpha(100))
    s.trailWidth(0.14).handleRectRatio(0.62).marginPotentialHandle(0.6)
    s.handleRadius(0.32).handleRadiusHighlighted(0.32).animationSpeed(30).zOrder(1)
    return s
  }

  // The long "Enabled" bar on the left.
  static switch(w) {
    w.material(RGBA.new(192, 10, 128, 255)).animationTimeConstant(20)
    w.depthLow(60000).depthHigh(60000).holeDepth(24158)
    w.diffuseOff(__red.withAlpha(10)).diffuseOn(__red.withAlpha(240)).borderHorz(0).borderVert(0)
    return w
  }

  // The thin "Enabled" bar on the right.
  static switchbis(w) {
    w.material(RGBA.new(192, 100, 255, 255)).animationTimeConstant(100)
    w.depthLow(60000).depthHigh(60000).holeDepth(0)
    w.diffuseOff(__red.withAlpha(50)).diffuseOn(__red.withAlpha(240)).borderHorz(0).borderVert(0)
    return w
  }

  static switch2(w) {
    var off = RGBA.new(98, 76, 94, 0).whiten(0.6)
    w.material(RGBA.new(192, 10, 128, 255)).animationTimeConstant(50)
    w.depthLow(31000).depthHigh(60000).holeDepth(30000)
    w.diffuseOff(off).diffuseOn(RGBA.new(156, 152, 160, 165)).borderHorz(0).borderVert(0)
    w.drawDiffuse(false).drawEmissive(true).drawHole(false).drawDepth(false).drawMaterial(true)
    w.diffuseDisabledOn(RGBA.new(0, 0, 0, 80)).diffuseDisabledOff(off).enableSectionOnUse(true)
    return w
  }

  // The three small round switches of the bottom row.
  static switch3(w) {
    w.material(RGBA.new(192, 10, 128, 255)).depthLow(31000).depthHigh(60000).holeDepth(30000)
    w.diffuseOff(RGBA.new(98, 76, 94, 0).whiten(0.6))
    w.drawDiffuse(false).drawEmissive(true).drawHole(false).drawDepth(false).drawMaterial(true)
    w.animationTimeConstant(100).diffuseOn(RGBA.new(156, 152, 160, 255)).borderHorz(0.26).borderVert(0.26)
    return w
  }

  static revSelector(w) {
    w.diffuse(RGBA.new(217, 217, 217, 0));
    w.diffuseHovered(RGBA.new(217, 217, 217, 150));
    return w
  }

  // Hot spots: a light glow when hovered, nothing otherwise.
  static clickable0(w) { w.diffuseOver(RGBA.new(255, 255, 255, 100)).diffuseOff(RGBA.grey(60, 0)) }
  static clickable1(w) { w.diffuseOver(RGBA.new(255, 255, 255, 100)).diffuseOff(RGBA.new(130, 130, 130, 0)) }
  static clickable2(w) { w.diffuseOver(RGBA.new(255, 255, 255, 100)).diffuseOff(RGBA.new(100, 100, 100, 0)) }
  static clickable3(w) {
    w.style(1).diffuseOver(__magenta.whiten(0.8).withAlpha(100)).diffuseOff(__magenta.blacken(0.65).withAlpha(0))
  }
  static clickable4(w) {
    w.diffuseOver(__magenta.whiten(0.8).withAlpha(100)).diffuseOff(__magenta.blacken(0.55).withAlpha(0))
  }

  static eqView(v) {
    var alt = __palePink.blacken(0.5)
    v.colorSpectrumPeaks(alt).colorSpectrumRMS(__palePink.whiten(0.0))
    v.rmsDecayTime(0.12).peakDecayTime(0.12).minimumAnimationDelta(0.03)
    v.colorEQPoint(__palePink.blacken(0.2)).colorEQPointHovered(__hovered)
    v.colorEQPointDragged(__palePink.whiten(0.9)).colorEQPointDisabled(__palePink.blacken(0.3).withAlpha(160))
    v.colorEQLine(alt).colorEQLineHovered(__hovered).colorEQLineDragged(__palePink.whiten(0.5))
    v.colorEQLineDisabled(alt.withAlpha(160)).eqLineWidth(0.02).eqPointRadius(0.06)
    v.disabledAreaColor(__hovered.withAlpha(12))
    return v
  }

  static xyController(p) {
    p.pointColor(__red.whiten(0.6)).pointAlpha(1.0).showHighlight(true).singleAxisDrag(true)
    p.singleAxisLineColor(__hovered.whiten(0.1).withAlpha(10)).singleAxisLineAlpha(1.0)
    p.singleAxisLineWidth(0.015).singleAxisLineMargin(0.13)
    return p
  }

  static pingpong(p) {
    p.colorOn(__trail.blacken(0.05)).colorOff(__trail.blacken(0.4)).colorDragged(__white).colorHovered(__hovered)
    return p
  }

  static tapTempo(t) {
    t.linesColor(__palePink).linesColorDragged(__palePink.whiten(0.9)).color(__palePink.withAlpha(30))
    t.colorDragged(__palePink.whiten(0.3).withAlpha(160)).colorDisabled(RGBA.grey(128).blacken(0.3).withAlpha(80))
    t.colorHovered(__hovered.withAlpha(140)).borderWidth(0.07)
    return t
  }

  static logo(l) {
    l.animationTimeConstant(20).defaultEmissive(0).emissiveOn(250).emissiveOff(0)
    return l
  }

  static consoleHint(h) {
    var dark = __trail.blacken(0.75)
    h.color(RGBA.new(235, 210, 219, 255)).colorBorder(dark).colorBackground(dark).colorHighlight(__trail.blacken(0.05))
    return h
  }

  static reflow() {
    var w = UI.width
    var h = UI.height
    var s = w / UI.defaultWidth

    ($"_resizer").position = Rectangle.new(w - 40, h - 40, 40, 40)
    ($"_knobPitch").position = Rectangle.new(67, 71, 164, 164).scaleByFactor(s)
    ($"_knobFormant").position = Rectangle.new(406, 168, 68, 68).scaleByFactor(s)
    ($"_knobTransient").position = Rectangle.new(351, 70, 68, 68).scaleByFactor(s)
    ($"_knobStereoLink").position = Rectangle.new(461, 70, 68, 68).scaleByFactor(s)
    ($"_knobLRShift").position = Rectangle.new(26, 230, 30, 30).scaleByFactor(s)
    ($"_sliderDryWet").position = Rectangle.new(484 - 15 / 2 + 4, 323, 28, 58).scaleByFactor(s)
    ($"_sliderOutGain").position = Rectangle.new(515 + 2 - 4, 323, 28, 58).scaleByFactor(s)
    ($"_switchEnabled").position = Rectangle.new(8, 15, 4, 268).scaleByFactor(s)
    ($"_switchEnabled2").position = Rectangle.new(563, 13.5, 2, 270).scaleByFactor(s)
    ($"_switchRate").position = Rectangle.new(325.5, 163, 38, 19).scaleByFactor(s)
    ($"_switchGame").position = Rectangle.new(325.5, 181, 38, 19).scaleByFactor(s)
    ($"_switchTube").position = Rectangle.new(325.5, 199, 38, 19).scaleByFactor(s)
    ($"_switchRobot").position = Rectangle.new(416, 29, 42, 19).scaleByFactor(s)
    ($"_revSelector").position = Rectangle.new(281, 44, 14, 14).scaleByFactor(s)
    ($"_switchDelay").position = Rectangle.new(17, 301, 16, 16).scaleByFactor(s)
    ($"_switchDisplay").position = Rectangle.new(99.5, 301, 16, 16).scaleByFactor(s)
    ($"_switchOutput").position = Rectangle.new(462.5, 301, 16, 16).scaleByFactor(s)
    ($"_pingpongControl").position = Rectangle.new(81, 302, 22, 15).scaleByFactor(s)
    ($"_knobRotate").position = Rectangle.new(68, 305, 16, 15).scaleByFactor(s)
    ($"_knobDiffusion").position = Rectangle.new(80, 384, 16, 15).scaleByFactor(s)
    ($"_tapTempo").position = Rectangle.new(36, 383, 24, 10.5).scaleByFactor(s)
    ($"_globalHint").position(Rectangle.new(223, 233, 160, 60).scaleByFactor(s)).letterSpacingPx(-0.2 * s).textSizePx(12 * s)
    ($"_formant0").position = Rectangle.new(430, 137, 20, 20).scaleByFactor(s)
    ($"_link0").position = Rectangle.new(448, 116, 20, 20).scaleByFactor(s)
    ($"_link100").position = Rectangle.new(538, 116, 20, 20).scaleByFactor(s)
    ($"_logo").position = Rectangle.new(21, 22.5, 41.5, 36).scaleByFactor(s)
    ($"_birdMouth").position = Rectangle.new(288.5, 203, 12, 12).scaleByFactor(s)

    // The pad's square, inset on every side.
    var d = 10
    var pad = Rectangle.new(15 + d, 298 + d, 102 - 2 * d, 102 - 2 * d)
    ($"_xyController").position(pad.scaleByFactor(s)).pointRadiusPx(2.7 * s).marginPx(11 * s)

    ($"_rawLayer").visibility = true
    ($"_consoleHint").position = Rectangle.new(0, 0, 14, 14).scaleByFactor(s);
    ($"_eqView").position = Rectangle.new(120.0, 318, 338.6, 62.4).scaleByFactor(s)
  }
}
