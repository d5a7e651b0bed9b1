/*
 * Turns console cells into UTF-8 text for comparisons: gridText joins rowText lines, and rowText
 * reads a whole row through cellsText. It also packs an output image without its pitch padding,
 * and builds test names and option sets for the console tests.
 */
#include "tests/consolix/testutil.h"

#include "consolix/utf8.h"

namespace consolix::testutil {

std::string cellsText(const CSX_Console& console, int x, int y, int n) {
    std::string s;
    // A cell with glyph 0 is written as a space, so empty cells still take one column of text.
    for (int i = x; i < x + n; ++i) appendUtf8(s, console.cell(i, y).glyph ? console.cell(i, y).glyph : ' ');
    return s;
}

std::string rowText(const CSX_Console& console, int y) { return cellsText(console, 0, y, console.columns()); }

std::string gridText(const CSX_Console& console) {
    std::string s;
    for (int y = 0; y < console.rows(); ++y) s += rowText(console, y) + "\n";
    return s;
}

std::vector<mivra::RGBA> Output::packed() const {
    std::vector<mivra::RGBA> p;
    p.reserve(size_t(width) * height);
    // Copies width pixels from the start of each row and leaves out the padding between width and
    // the pitch.
    for (int y = 0; y < height; ++y) p.insert(p.end(), &at(0, y), &at(0, y) + width);
    return p;
}

std::string testName(std::string_view description) {
    std::string name;
    bool upper = true;
    for (char ch : description) {
        const bool alnum = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        if (!alnum) {
            upper = true;
            continue;
        }
        // Letters at the start or after a dropped character are uppercased, so "a wrong magic"
        // becomes "AWrongMagic".
        name += upper && ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
        upper = false;
    }
    return name;
}

CSX_Options plainOptions() {
    CSX_Options o;
    o.blendMode = 1;
    o.allowOutputCaching = true;
    o.blurNoise = false;
    return o;
}

CSX_Options widgetOptions() {
    CSX_Options o;
    o.blendMode = 1;
    o.allowOutputCaching = true;
    o.blinkTime = 1000;
    o.crtEmulation = true;
    o.vignette = true;
    o.vignetteSize = 1.05f;
    o.vignetteAmount = 0.35f;
    o.vignetteColor = {0, 0, 20, 255};
    return o;
}

void makeGrid(CSX_Console& console) { console.size(32, 20); }

} // namespace consolix::testutil
