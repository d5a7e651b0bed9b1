/*
 * Turns UTF-8 text into anti-aliased coverage masks with stb_truetype. The constructor loads four
 * font files into FaceData records, and every later call picks one by the Face value used as an
 * index into faces_. advance measures a string in design units from horizontal metrics, kerning
 * and tracking. render uses that width to align the text, lays the glyphs out at the target scale
 * with subpixel positioning into a mask around the baseline, then either moves the mask to the
 * anchor or turns it a quarter turn for vertical labels. inkBox renders a label and shrinks the
 * mask to the bounds of its visible ink.
 */
#include "tools/assets/art/lettering.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <stb/stb_truetype.h>

namespace art {

using plugin::design::Align;
using plugin::design::Face;
using plugin::design::Label;

// Owns the font file's bytes, which must stay alive as long as info because stbtt_InitFont keeps
// pointers into them instead of copying.
struct Lettering::FaceData {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
};

namespace {

// Position matters: the constructor pushes the faces in this order and the other methods index
// faces_ with size_t(face), so entry i serves Face value i.
const char* const kFaceFiles[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansCondensed.ttf",
                                  "DejaVuSansCondensed-Bold.ttf"};

// Decodes UTF-8 by the lead byte alone: below 0x80 means one byte, below 0xE0 two, below 0xF0
// three, anything else four, and each continuation byte adds its low six bits. Example: "é" as C3
// A9 gives n = 2 and cp = 0x03, then (0x03 << 6) | 0x29 = 0xE9. A sequence cut short by the end of
// the string keeps only the bytes that are present.
std::vector<uint32_t> codePoints(std::string_view s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const uint8_t c = uint8_t(s[i]);
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (int k = 1; k < n && i + size_t(k) < s.size(); ++k) cp = (cp << 6) | (uint8_t(s[i + size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += size_t(n);
    }
    return out;
}

} // namespace

Lettering::Lettering(const std::string& fontDirectory) {
    for (const char* file : kFaceFiles) {
        auto* face = new FaceData;
        const std::string path = fontDirectory + "/" + file;
        std::ifstream in(path, std::ios::binary);
        face->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A missing file reads as empty, so a missing face and a face stbtt_InitFont rejects both
        // end the process with status 1; a constructed Lettering therefore holds all four faces.
        if (face->bytes.empty() || !stbtt_InitFont(&face->info, face->bytes.data(), 0)) {
            std::fprintf(stderr, "art: cannot read the font %s\n", path.c_str());
            std::exit(1);
        }
        faces_.push_back(face);
    }
}

Lettering::~Lettering() {
    for (FaceData* f : faces_) delete f;
}

// Sums every glyph's advance width, plus the pair's kerning and the tracking between neighbours
// only, with each metric scaled so that `size` is the em height. Example: two glyphs of 1000 units
// on a 2048-unit em at size 10 give k ≈ 0.00488, so 4.88 + 4.88 plus kerning plus one tracking
// step; no tracking follows the last glyph.
float Lettering::advance(std::string_view utf8, Face face, float size, float tracking) const {
    const stbtt_fontinfo& info = faces_[size_t(face)]->info;
    const float k = stbtt_ScaleForMappingEmToPixels(&info, size);
    const std::vector<uint32_t> cps = codePoints(utf8);
    float x = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        int adv, lsb;
        stbtt_GetCodepointHMetrics(&info, int(cps[i]), &adv, &lsb);
        x += float(adv) * k;
        if (i + 1 < cps.size()) x += float(stbtt_GetCodepointKernAdvance(&info, int(cps[i]), int(cps[i + 1]))) * k + tracking;
    }
    return x;
}

Mask Lettering::render(const Label& l, float scale) const {
    return render(l.text, l.face, l.x, l.y, l.size, l.align, l.tracking, l.vertical, scale);
}

Mask Lettering::render(std::string_view utf8, Face face, float ax, float ay, float size, Align align, float tracking,
                       bool vertical, float scale) const {
    const stbtt_fontinfo& info = faces_[size_t(face)]->info;
    const float px = size * scale;
    const float k = stbtt_ScaleForMappingEmToPixels(&info, px);
    // The width is measured in design units and then scaled, which matches the pen below, whose
    // metrics use size * scale and whose tracking is multiplied by scale.
    const float width = advance(utf8, face, size, tracking) * scale;
    // The pen starts at the baseline's left end, in target pixels (before turning).
    const float startOffset = align == Align::left ? 0 : align == Align::center ? -width / 2 : -width;
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // The font's y grows upward, so the ascent becomes a negative row. One pixel is added above
    // and below for anti-aliasing.
    const int top = int(std::floor(-float(ascent) * k)) - 1, bottom = int(std::ceil(-float(descent) * k)) + 1;

    // Lay the text out horizontally into a mask whose origin is the baseline's left end.
    Mask flat;
    // The mask starts two pixels left of the aligned pen start and is six pixels wider than the
    // text, which leaves room for glyphs that overhang their advance and for the subpixel shift.
    flat.x = int(std::floor(startOffset)) - 2;
    flat.y = top;
    flat.w = int(std::ceil(width)) + 6;
    flat.h = bottom - top;
    flat.coverage.assign(size_t(flat.w) * size_t(flat.h), 0.0f);
    // For horizontal text, the fraction of the scaled anchor becomes the glyph subpixel shift and
    // the whole part moves the mask at the end. Example: anchor x 10.3 at scale 2 gives 20.6, so
    // the pen starts 0.6 further right and flat.x later gains 20. Vertical text is laid out at the
    // origin and placed only after turning, so it carries no fraction.
    const float originX = vertical ? 0 : ax * scale, originY = vertical ? 0 : ay * scale;
    float pen = startOffset + (vertical ? 0 : originX - std::floor(originX));
    const float yShift = vertical ? 0 : originY - std::floor(originY);
    const std::vector<uint32_t> cps = codePoints(utf8);
    std::vector<unsigned char> glyph;
    for (size_t i = 0; i < cps.size(); ++i) {
        const int cp = int(cps[i]);
        // Each glyph is drawn at the pen's whole pixel, and the remainder is passed to
        // stb_truetype as the subpixel shift.
        const float gx = std::floor(pen), shiftX = pen - gx;
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBoxSubpixel(&info, cp, k, k, shiftX, yShift, &x0, &y0, &x1, &y1);
        const int gw = x1 - x0, gh = y1 - y0;
        if (gw > 0 && gh > 0) {
            glyph.assign(size_t(gw) * size_t(gh), 0);
            stbtt_MakeCodepointBitmapSubpixel(&info, glyph.data(), gw, gh, gw, k, k, shiftX, yShift, cp);
            for (int y = 0; y < gh; ++y)
                for (int x = 0; x < gw; ++x) {
                    // Glyph boxes are relative to the pen and the baseline. Subtracting flat.x and
                    // flat.y moves them into the mask, and pixels that fall outside the mask are
                    // dropped.
                    const int mx = int(gx) + x0 + x - flat.x, my = y0 + y - flat.y;
                    if (mx < 0 || my < 0 || mx >= flat.w || my >= flat.h) continue;
                    float& c = flat.coverage[size_t(my) * size_t(flat.w) + size_t(mx)];
                    // Where glyphs overlap, their coverage adds up and is capped at 1.
                    c = std::min(1.0f, c + float(glyph[size_t(y) * size_t(gw) + size_t(x)]) / 255.0f);
                }
        }
        int adv, lsb;
        stbtt_GetCodepointHMetrics(&info, cp, &adv, &lsb);
        pen += float(adv) * k;
        // Tracking is scaled to pixels here, while advance() adds it in design units, so the
        // laid-out width matches `width`.
        if (i + 1 < cps.size()) pen += float(stbtt_GetCodepointKernAdvance(&info, cp, int(cps[i + 1]))) * k + tracking * scale;
    }
    if (!vertical) {
        flat.x += int(std::floor(originX));
        flat.y += int(std::floor(originY));
        return flat;
    }
    // A quarter turn anticlockwise about the anchor: mask pixel (u, v) goes to (v, -u - 1).
    Mask turned;
    // The dimensions swap. Flat pixel (u, v) lands at column v and row w - 1 - u, so the first
    // letter ends up at the bottom and the text reads upward.
    turned.w = flat.h;
    turned.h = flat.w;
    turned.coverage.assign(flat.coverage.size(), 0.0f);
    for (int v = 0; v < flat.h; ++v)
        for (int u = 0; u < flat.w; ++u)
            turned.coverage[size_t(flat.w - 1 - u) * size_t(turned.w) + size_t(v)] = flat.at(u, v);
    // The flat mask's offsets from the baseline origin become offsets from the rounded anchor: its
    // top row turns into the left column, and its right end (x + w) turns into the top row.
    turned.x = int(std::lround(ax * scale)) + flat.y;
    turned.y = int(std::lround(ay * scale)) - (flat.x + flat.w);
    return turned;
}

void Lettering::inkBox(const Label& label, float scale, float box[4]) const {
    const Mask m = render(label, scale);
    // The box starts inverted so that any pixel found shrinks it; if x1 is still -1 afterwards, no
    // pixel counted as ink.
    int x0 = m.w, y0 = m.h, x1 = -1, y1 = -1;
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.at(x, y) > 0.02f) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    if (x1 < 0) {
        box[0] = box[1] = box[2] = box[3] = 0;
        return;
    }
    // Right and bottom are exclusive, hence the + 1, and dividing by scale brings the box back to
    // design units, so a larger scale gives a finer box.
    box[0] = float(m.x + x0) / scale;
    box[1] = float(m.y + y0) / scale;
    box[2] = float(m.x + x1 + 1) / scale;
    box[3] = float(m.y + y1 + 1) / scale;
}

} // namespace art
