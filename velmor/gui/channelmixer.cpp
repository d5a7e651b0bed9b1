#include "velmor/gui/channelmixer.h"

namespace velmor {

using namespace mivra;

namespace {

// Truncation clamped to [0, 255]; NaN is 0.
inline uint8_t toChannel(float v) {
    if (!(v > 0)) return 0;
    return v >= 255 ? 255 : uint8_t(v);
}

} // namespace

UIChannelMixer::UIChannelMixer(UIContext* context) : UIElement(context, drawsRaw) {}

void UIChannelMixer::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    if (!enabled) return;
    for (const box2i& rect : dirtyRects) applyColorMatrix(rawMap.crop(rect));
}

void UIChannelMixer::applyColorMatrix(ImageRef<RGBA> image) {
    const float* m = matrix;
    for (int y = 0; y < image.h; ++y) {
        RGBA* row = image.scanline(y);
        for (int x = 0; x < image.w; ++x) {
            const float r = row[x].r, g = row[x].g, b = row[x].b;
            row[x].r = toChannel(m[0] * r + m[1] * g + m[2] * b + offsets[0] + 0.5f);
            row[x].g = toChannel(m[3] * r + m[4] * g + m[5] * b + offsets[1] + 0.5f);
            row[x].b = toChannel(m[6] * r + m[7] * g + m[8] * b + offsets[2] + 0.5f);
        }
    }
}

} // namespace velmor
