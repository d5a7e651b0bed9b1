// The knobs' gallery: its look, set once, and its layout in proportion to the editor's width.
// Drags keep the knobs' own sensitivity (a quarter of the range per knob height).
import "ui" for UI, Element, Point, Size, Rectangle, RGBA
import "widgets" for UIKnob, UIImageKnob, UICondKnob, UIOnOffSwitch, UICondSwitch

class Plugin {
  static createUI() {
    __red = RGBA.new(171, 75, 95, 255)
    __teal = RGBA.new(60, 170, 160, 255)
    __pale = RGBA.new(166, 136, 147, 255)

    pictureKnob($"_knobPitch").numLEDs(17).LEDRadiusMin(0.02).LEDRadiusMax(0.05).LEDDistanceFromCenter(0.78)
    ($"_knobPitch").LEDDistanceFromCenterDragged(0.74).hasTrail(true).trailRadiusMin(0.93).trailRadiusMax(0.99)
    ($"_knobPitch").unlitTrailDiffuse(__red.blacken(0.75).withAlpha(0))
    pictureKnob($"_knobFormant").knobRadius(0.85).style(1)
    pictureKnob($"_knobLink").knobRadius(0.85).style(1).oversampleTexture(1.5)
    ($"_knobLink").diffuseInterpolation(1).depthInterpolation(1).materialInterpolation(1)

    plainKnob($"_knobShift").style(2).numLEDs(25).trailBaseAngle(0).LEDDistanceFromCenterDragged(0.72)
    plainKnob($"_knobTimeDiv").style(0).numLEDs(5).knobRadius(0.7)
    plainKnob($"_knobGain").style(3).trailBaseAngle(0).hasAlternateTrail(true)
    ($"_knobGain").litTrailDiffuseAlt(__teal.withAlpha(200)).numLEDs(1)

    for (id in ["_switchEnabled", "_switchDelay", "_switchTimeDiv"]) plainSwitch($(id))
    for (id in ["_switchTube", "_switchPingPong"]) {
      plainSwitch($(id)).diffuseDisabledOn(RGBA.new(90, 84, 92, 60)).diffuseDisabledOff(RGBA.new(70, 66, 72, 0))
    }
    ($"_switchTube").enableSectionOnUse(true)
    ($"_switchPingPong").orientation(1)
    plainSwitch($"_switchRate").borderHorz(0.2).borderVert(0.25).zOrder(1)

    condKnob($"_knobDelayPan").enableSectionOnUse(true).trailBaseAngle(0)
    condKnob($"_knobDiffusion").legacy(false).knobDiffuseDisabled(RGBA.grey(120, 0))
    ($"_knobDiffusion").litTrailDiffuseDisabled(RGBA.grey(150, 160)).unlitTrailDiffuseDisabled(RGBA.grey(90, 0))
    ($"_knobDiffusion").LEDDiffuseDisabled(RGBA.grey(100, 0))
  }

  static pictureKnob(k) {
    k.diffuseInterpolation(0).depthInterpolation(0).materialInterpolation(0).oversampleTexture(1.3)
    k.knobDiffuse(RGBA.new(250, 250, 250, 0)).knobMaterial(RGBA.new(100, 255, 192, 255)).knobRadius(0.75)
    k.LEDDiffuseLit(RGBA.new(96, 96, 96, 255)).LEDDiffuseUnlit(RGBA.new(96, 96, 96, 0)).LEDDepth(30000)
    k.numLEDs(1).hasTrail(false).litTrailDiffuse(__red.withAlpha(40)).unlitTrailDiffuse(RGBA.new(0, 0, 0, 0))
    k.animationTimeConstant(20).emissive(0).emissiveHovered(25).emissiveDragged(50)
    return k
  }

  static plainKnob(k) {
    k.knobDiffuse(RGBA.grey(180, 0)).knobMaterial(RGBA.new(200, 128, 255, 255)).knobRadius(0.6)
    k.LEDRadiusMin(0.08).LEDRadiusMax(0.12).LEDDistanceFromCenter(0.75).LEDDepth(65000)
    k.LEDDiffuseLit(__red.whiten(0.4)).LEDDiffuseUnlit(RGBA.new(40, 30, 36, 0)).LEDMaterial(RGBA.new(128, 128, 255, 255))
    k.litTrailDiffuse(__red.withAlpha(120)).unlitTrailDiffuse(__pale.blacken(0.6).withAlpha(0))
    k.trailRadiusMin(0.66).trailRadiusMax(0.95).animationTimeConstant(10).emissiveHovered(60).emissiveDragged(120)
    return k
  }

  static condKnob(k) {
    plainKnob(k).style(2).knobRadius(0.5).numLEDs(0)
    k.knobDiffuse(__pale.whiten(0.1).withAlpha(0)).litTrailDiffuse(__pale.whiten(0.2).withAlpha(160))
    k.trailRadiusMin(0.6).trailRadiusMax(1.0)
    return k
  }

  static plainSwitch(w) {
    w.material(RGBA.new(192, 10, 128, 255)).animationTimeConstant(50)
    w.depthLow(31000).depthHigh(60000).holeDepth(26000).borderHorz(0.08).borderVert(0.16)
    w.diffuseOff(RGBA.new(98, 76, 94, 0).whiten(0.3)).diffuseOn(__red.withAlpha(200))
    return w
  }

  static reflow() {
    var s = UI.width / UI.defaultWidth
    ($"_knobPitch").position = Rectangle.new(40, 40, 164, 164).scaleByFactor(s)
    ($"_knobFormant").position = Rectangle.new(244, 40, 68, 68).scaleByFactor(s)
    ($"_knobLink").position = Rectangle.new(244, 136, 68, 68).scaleByFactor(s)
    ($"_knobShift").position = Rectangle.new(344, 40, 96, 96).scaleByFactor(s)
    ($"_switchRate").position = Rectangle.new(380, 80, 24, 16).scaleByFactor(s)
    ($"_knobTimeDiv").position = Rectangle.new(468, 40, 80, 80).scaleByFactor(s)
    ($"_switchTimeDiv").position = Rectangle.new(476, 148, 64, 28).scaleByFactor(s)
    ($"_knobGain").position = Rectangle.new(352, 148, 80, 80).scaleByFactor(s)
    ($"_switchEnabled").position = Rectangle.new(40, 252, 64, 28).scaleByFactor(s)
    ($"_switchDelay").position = Rectangle.new(124, 252, 64, 28).scaleByFactor(s)
    ($"_switchTube").position = Rectangle.new(208, 252, 64, 28).scaleByFactor(s)
    ($"_switchPingPong").position = Rectangle.new(292, 252, 64, 28).scaleByFactor(s)
    ($"_knobDelayPan").position = Rectangle.new(40, 306, 80, 80).scaleByFactor(s)
    ($"_knobDiffusion").position = Rectangle.new(140, 306, 80, 80).scaleByFactor(s)
  }
}
