#pragma once
// `UIChannelMixer`: a 3 × 3 colour matrix with offsets applied to the final picture below it, on
// the raw layer. Raw elements draw in z-order after compositing, so the mixer changes whatever
// was drawn before it under its rectangle. It never takes the mouse.

#include "mivra/gui/element.h"

namespace velmor {

class UIChannelMixer : public mivra::UIElement {
public:
    explicit UIChannelMixer(mivra::UIContext* context);

    bool enabled = true;
    // Rows: red, green and blue outputs; each the weights of input red, green and blue.
    float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float offsets[3] = {0, 0, 0}; // red, green, blue

    bool contains(int x, int y) override { return false; }
    void onDrawRaw(mivra::ImageRef<mivra::RGBA> rawMap, std::span<const mivra::box2i> dirtyRects) override;
    // Each pixel's channel c := int(row c · (R, G, B) + offset c + 0.5) in single precision,
    // clamped to [0, 255]; alpha unchanged.
    virtual void applyColorMatrix(mivra::ImageRef<mivra::RGBA> image);
};

} // namespace velmor
