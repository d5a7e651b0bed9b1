#pragma once
// Lettering for the art: DejaVu Sans faces read from the system's fonts (Debian's
// fonts-dejavu-core and fonts-dejavu-extra), laid out with their kerning and rasterised by
// stb_truetype into coverage masks at the surface's pixel scale.

#include <string>
#include <string_view>
#include <vector>

#include "tools/assets/editordesign.h"

namespace art {

// 0 to 1 per pixel; pixel (0, 0) of the mask lies at pixel (x, y) of the target.
struct Mask {
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<float> coverage;
    float at(int px, int py) const { return coverage[size_t(py) * size_t(w) + size_t(px)]; }
};

class Lettering {
public:
    // Reads the four faces from `fontDirectory`; a missing or unreadable face is fatal.
    explicit Lettering(const std::string& fontDirectory);
    ~Lettering();
    Lettering(const Lettering&) = delete;
    Lettering& operator=(const Lettering&) = delete;

    // The label's mask at `scale` pixels per design unit.
    Mask render(const plugin::design::Label& label, float scale) const;
    // The same for any text, anchored like a label.
    Mask render(std::string_view utf8, plugin::design::Face face, float x, float y, float size,
                plugin::design::Align align, float tracking, bool vertical, float scale) const;
    // The ink box of the label in design units (x0, y0, x1, y1), from its mask at `scale`.
    void inkBox(const plugin::design::Label& label, float scale, float box[4]) const;

    // Width of the text's advance in design units.
    float advance(std::string_view utf8, plugin::design::Face face, float size, float tracking) const;

private:
    struct FaceData;
    std::vector<FaceData*> faces_;
};

} // namespace art
