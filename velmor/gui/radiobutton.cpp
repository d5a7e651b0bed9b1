/*
 * Draws a column of LEDs, one per value of an integer parameter, and maps clicks to values by row.
 * The row height is the element's height divided by the value count. The same division decides
 * both the clicked row and the drawn rows. Animation eases one glow value per item toward 1 for
 * the selected value and 0 for the rest, and drawing turns each glow into the alpha of that LED's
 * lit centre. Mouse moves, mouse exit, parameter changes and glow changes all dirty the whole
 * widget.
 */
#include "velmor/gui/radiobutton.h"

#include <algorithm>

#include "mivra/graphics/draw.h"
#include "mivra/gui/context.h"
#include "mivra/pbrwidgets/easing.h"
#include "mivra/pbrwidgets/pbrdraw.h"

namespace velmor {

using namespace mivra;

namespace {

// The rate handed to easeToward for every item's glow.
constexpr float kGlowRate = 15;         // 1/s
constexpr uint8_t kRowHoverEmission = 30;
constexpr uint16_t kLEDDepth = 40000;
constexpr float kLEDDepthAlpha = 0.5f;
constexpr float kLitCentreRatio = 0.7f; // of the LED's radius
constexpr RGBA kLEDMaterial{0, 40, 40, 255};

// x / 255, truncated, for x up to 255 × 255.
inline uint8_t divideBy255(uint32_t x) { return uint8_t((x * 32897u) >> 23); }

// A disc of `radius` whose last pixel of radius fades out: full colour inside radius - 1, then
// (colour c + pixel (255 - c)) / 255 on every channel, alpha included.
void blendDisc(const ImageRef<RGBA>& image, const PBRLayers& part, float cx, float cy, float radius, RGBA colour) {
    // Squared radii, compared with each pixel's squared distance so that no square root is needed;
    // radius 5 gives 16 and 25.
    const float inner2 = (radius - 1) * (radius - 1), outer2 = radius * radius;
    forEachDiscPixel(part, cx, cy, radius, [&](int x, int y, float d2) {
        const uint32_t c = rampWeight(d2, inner2, outer2);
        // A zero weight leaves the pixel untouched.
        if (c == 0) return;
        RGBA& p = image.pixel(x, y);
        // With weight 128, colour 200 over a pixel of 100 gives (25600 + 12700) / 255, which is
        // 150; weight 255 gives the colour exactly.
        p = RGBA{divideBy255(colour.r * c + p.r * (255 - c)), divideBy255(colour.g * c + p.g * (255 - c)),
                 divideBy255(colour.b * c + p.b * (255 - c)), divideBy255(colour.a * c + p.a * (255 - c))};
    });
}

} // namespace

UIRadioButtonSet::UIRadioButtonSet(UIContext* context, Parameter* param) : UIElement(context, drawsPBR | animated) {
    // Integer is passed as both accepted kinds, so only integer parameters pass.
    requireParamKind(param, ParamKind::integer, ParamKind::integer, "UIRadioButtonSet");
    param_ = static_cast<IntegerParameter*>(param);
    // The glow array is sized once, from the value count at construction.
    glow_.resize(size_t(param_->numValues()));
    std::fill(glow_.begin(), glow_.end(), 0.0f);
    param_->addListener(this);
}

// Matches the addListener in the constructor.
UIRadioButtonSet::~UIRadioButtonSet() { param_->removeListener(this); }

// Integer division: a height of 100 with 3 values gives rows of 33, leaving one pixel row below
// the last row.
int UIRadioButtonSet::getHeightByItem() const { return position().height() / count(); }

void UIRadioButtonSet::onParameterChanged(Parameter*) { setDirtyWhole(UILayer::byFlags); }

void UIRadioButtonSet::onMouseExit() { setDirtyWhole(UILayer::byFlags); }

void UIRadioButtonSet::onMouseMove(int, int y, int, int, MouseState) {
    // Only y is kept; the hovered row is derived from it at draw time.
    lastMouseY_ = y;
    setDirtyWhole(UILayer::byFlags);
}

Click UIRadioButtonSet::onMouseClick(int, int y, MouseButton, bool, MouseState) {
    const int rh = getHeightByItem();
    // Rows of 0 pixels: nothing to hit. Below the last row: the strip left over by the division.
    if (rh <= 0 || y < 0 || int64_t(y) >= int64_t(count()) * rh) return Click::unhandled;
    // For example, y = 70 gives row 2, so the value min + 2 is assigned.
    const int k = int(float(y) / float(rh));
    paramEditGesture(param_, [&] { param_->assignFromGUI(param_->min() + k); });
    return Click::handledStartDrag;
}

void UIRadioButtonSet::onAnimate(double dt, double) {
    const int selected = selectedItem();
    bool changed = false;
    // The `|=` keeps the loop running through every item, so all glows advance in each frame.
    for (int i = 0; i < count(); ++i) changed |= easeToward(glow_[size_t(i)], i == selected ? 1.0 : 0.0, kGlowRate, dt);
    if (changed) setDirtyWhole(UILayer::byFlags);
}

void UIRadioButtonSet::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                                 std::span<const box2i> dirtyRects) {
    const int rh = getHeightByItem();
    if (rh <= 0) return;
    const PBRLayers layers = PBRLayers::forElement(*this, diffuseMap, depthMap, materialMap);
    const int W = position().width();
    const int selected = selectedItem();
    // A y in the leftover strip gives an index equal to count, which matches no drawn row.
    const int hoveredRow = context()->hovered == this ? lastMouseY_ / rh : -1;
    const float R = LEDRadius;
    for (const box2i& rect : dirtyRects) {
        const PBRLayers part = layers.crop(layers.toLocal(rect));
        const box2i area = part.bounds();
        for (int j = 0; j < count(); ++j) {
            // The LED centre sits at 0.85 of half the row height from the left edge; rows of 33
            // put row 1's centre at (14.0, 49.5).
            const float cx = 0.85f * float(rh) / 2, cy = float(j * rh) + float(rh) / 2;
            // 1. The row's emission: faint under the mouse unless the row is the selected one.
            const uint8_t emission = (j == hoveredRow && j != selected) ? kRowHoverEmission : 0;
            // The whole row width is clipped to the dirty area and written in the crop's local
            // coordinates.
            const box2i row = box2i(0, j * rh, W, (j + 1) * rh).intersection(area);
            if (!row.empty())
                for (int y = row.minY; y < row.maxY; ++y) {
                    RGBA* p = part.diffuse.scanline(y - part.originY);
                    // Non-hovered rows are written with 0, which clears an earlier hover glow.
                    for (int x = row.minX; x < row.maxX; ++x) p[x - part.originX].a = emission;
                }
            // 2. The LED's dome, 3. its body, 4. its lit centre, 5. its material.
            aaSoftDisc<10>(part.depth, cx - float(part.originX), cy - float(part.originY), 0, R, L16{kLEDDepth},
                           kLEDDepthAlpha);
            blendDisc(part.diffuse, part, cx, cy, R, LEDDiffuseBody);
            const RGBA lit{LEDDiffuseLit.r, LEDDiffuseLit.g, LEDDiffuseLit.b,
                           uint8_t(clampedTrunc(20 + 225 * glow_[size_t(j)], 0, 255))};
            // The lit centre has 0.7 of the radius (3.5 for radius 5) and sits one pixel higher.
            blendDisc(part.diffuse, part, cx, cy - 1, kLitCentreRatio * R, lit);
            // Material is written over the LED's full disc.
            blendDisc(part.material, part, cx, cy, R, kLEDMaterial);
        }
    }
}

} // namespace velmor
