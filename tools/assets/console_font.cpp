// The built-in console font, taken from a PSF console font of the system (version 1 or 2 with a
// Unicode table), completed where the source has no glyph: block elements drawn geometrically,
// fullwidth forms copied from ASCII, the return symbol drawn here, U+3000 blank, and NOT_DEF for
// everything else that is missing.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>

#include "consolix/font.h"
#include "tools/assets/console_pictures.h"

namespace consolix::assets {

namespace {

using Glyph = std::array<uint8_t, kGlyphBytes>;

// Glyphs by code point, as the PSF file's Unicode table maps them (first mapping wins).
std::map<uint32_t, Glyph> readPsf(const std::string& path) {
    gzFile f = gzopen(path.c_str(), "rb"); // reads plain files too
    if (!f) throw std::runtime_error("cannot open " + path);
    std::vector<uint8_t> d;
    uint8_t chunk[4096];
    int n;
    while ((n = gzread(f, chunk, sizeof chunk)) > 0) d.insert(d.end(), chunk, chunk + n);
    gzclose(f);

    const auto le32 = [&](size_t at) {
        if (at + 4 > d.size()) throw std::runtime_error("truncated PSF header");
        return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
    };
    size_t glyphCount, bytesPerGlyph, glyphsAt, width, height;
    bool psf2;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) { // PSF 1: magic, mode, height
        psf2 = false;
        if (!(d[2] & 0x02)) throw std::runtime_error("PSF 1 font without a Unicode table");
        glyphCount = (d[2] & 0x01) ? 512 : 256;
        height = bytesPerGlyph = d[3];
        width = 8;
        glyphsAt = 4;
    } else if (d.size() >= 32 && le32(0) == 0x864AB572u) { // PSF 2
        psf2 = true;
        if (!(le32(12) & 1)) throw std::runtime_error("PSF 2 font without a Unicode table");
        glyphsAt = le32(8);
        glyphCount = le32(16);
        bytesPerGlyph = le32(20);
        height = le32(24);
        width = le32(28);
    } else {
        throw std::runtime_error(path + " is not a PSF font");
    }
    if (width != 8 || height != 8 || bytesPerGlyph != 8) throw std::runtime_error("the font is not 8 x 8");
    size_t at = glyphsAt + glyphCount * bytesPerGlyph;
    if (at > d.size()) throw std::runtime_error("truncated PSF glyphs");

    std::map<uint32_t, Glyph> glyphs;
    for (size_t g = 0; g < glyphCount; ++g) {
        Glyph bits;
        std::copy_n(d.begin() + ptrdiff_t(glyphsAt + g * bytesPerGlyph), kGlyphBytes, bits.begin());
        bool sequence = false; // entries after a sequence start are combining sequences: skipped
        for (;;) {
            if (at >= d.size()) throw std::runtime_error("truncated PSF Unicode table");
            uint32_t cp;
            if (!psf2) {
                if (at + 2 > d.size()) throw std::runtime_error("truncated PSF Unicode table");
                cp = uint32_t(d[at]) | uint32_t(d[at + 1]) << 8;
                at += 2;
                if (cp == 0xFFFF) break;
                if (cp == 0xFFFE) { sequence = true; continue; }
            } else {
                const uint8_t b = d[at];
                if (b == 0xFF) { ++at; break; }
                if (b == 0xFE) { ++at; sequence = true; continue; }
                const int len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
                if (at + len > d.size()) throw std::runtime_error("truncated PSF Unicode table");
                cp = len == 1 ? b : b & (0x7F >> len);
                for (int i = 1; i < len; ++i) cp = cp << 6 | (d[at + i] & 0x3F);
                at += len;
            }
            if (!sequence) glyphs.emplace(cp, bits);
        }
    }
    return glyphs;
}

// Block elements U+2580-U+259F on the 8 x 8 cell: eighths, halves, quadrants and three shades.
Glyph blockElement(uint32_t c) {
    const auto fill = [](auto inside) {
        Glyph g{};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (inside(x, y)) g[y] |= uint8_t(0x80 >> x);
        return g;
    };
    const auto quadrants = [&](bool ul, bool ur, bool ll, bool lr) {
        return fill([=](int x, int y) { return y < 4 ? (x < 4 ? ul : ur) : (x < 4 ? ll : lr); });
    };
    const int i = int(c - 0x2580);
    if (i == 0) return fill([](int, int y) { return y < 4; });                        // upper half
    if (i >= 1 && i <= 8) return fill([i](int, int y) { return y >= 8 - i; });        // lower eighths
    if (i >= 9 && i <= 15) return fill([i](int x, int) { return x < 16 - i; });       // left eighths
    switch (i) {
    case 0x10: return fill([](int x, int) { return x >= 4; });                        // right half
    case 0x11: return fill([](int x, int y) { return (x + 2 * (y & 1)) % 4 == 0; });  // light shade
    case 0x12: return fill([](int x, int y) { return (x + y) % 2 == 0; });            // medium shade
    case 0x13: return fill([](int x, int y) { return (x + 2 * (y & 1)) % 4 != 0; });  // dark shade
    case 0x14: return fill([](int, int y) { return y == 0; });                        // upper eighth
    case 0x15: return fill([](int x, int) { return x == 7; });                        // right eighth
    case 0x16: return quadrants(false, false, true, false);
    case 0x17: return quadrants(false, false, false, true);
    case 0x18: return quadrants(true, false, false, false);
    case 0x19: return quadrants(true, false, true, true);
    case 0x1A: return quadrants(true, false, false, true);
    case 0x1B: return quadrants(true, true, true, false);
    case 0x1C: return quadrants(true, true, false, true);
    case 0x1D: return quadrants(false, true, false, false);
    case 0x1E: return quadrants(false, true, true, false);
    default: return quadrants(false, true, true, true);
    }
}

// U+23CE, the return symbol: a hook from the top right, arrow pointing left.
constexpr Glyph kReturnSymbol = {0x00, 0x02, 0x02, 0x22, 0x62, 0xFE, 0x60, 0x20};

} // namespace

std::vector<uint8_t> makeFontTable(const std::string& psfPath, std::vector<uint32_t>& undefined) {
    const std::map<uint32_t, Glyph> source = readPsf(psfPath);
    Glyph notDef;
    std::copy_n(NOT_DEF, kGlyphBytes, notDef.begin());

    const auto glyphFor = [&](uint32_t c) -> Glyph {
        if (c >= 0x2580 && c <= 0x259F) return blockElement(c);
        if (c == 0x23CE) return kReturnSymbol;
        if (c == 0x3000) return Glyph{};
        uint32_t from = c;
        if (c >= 0xFF01 && c <= 0xFF5E) from = c - 0xFF01 + 0x21; // fullwidth forms show their ASCII
        if (const auto it = source.find(from); it != source.end()) return it->second;
        undefined.push_back(c);
        return notDef;
    };

    std::vector<uint8_t> table;
    for (const FontRangeSpec& r : BUILTIN_FONT_RANGES) {
        if (r.shared) continue;
        for (uint32_t c = r.first; c < r.end; ++c) {
            const Glyph g = glyphFor(c);
            table.insert(table.end(), g.begin(), g.end());
        }
    }
    if (table.size() != kStoredGlyphCount * kGlyphBytes) throw std::logic_error("font table size");
    return table;
}

} // namespace consolix::assets
