// The console program's two pictures, drawn here as text art.
//
// Each art row is 32 characters; a legend maps each character to a code page 437 code and a
// colour, '.' being an empty cell (code 0). Layer 0 of a picture covers every cell with the
// background (40, 40, 40); the other layers leave their empty cells transparent.

#include "tools/assets/console_pictures.h"

#include <stdexcept>
#include <string_view>

namespace consolix::assets {

namespace {

// Every art row is checked against kWidth when painted, and the Art type fixes the row count at
// kHeight. Both layer constructors below use the same 32 x 20 size.
constexpr int kWidth = 32, kHeight = 20;
// Every cell that paint writes carries this background, on overlay layers too. A painted overlay
// cell therefore hides the whole base cell under it, not just its glyph.
constexpr XPColor kBackground{40, 40, 40};

// Colours of the pictures.
constexpr XPColor kWhite{255, 255, 255}, kPink{211, 134, 155}, kPurple{177, 98, 134}, kSky{102, 178, 255},
    kAmber{250, 189, 47}, kGreen{104, 157, 106}, kTeal{69, 133, 136}, kCream{235, 219, 178},
    kSage{131, 165, 152};

// Code page 437 codes used.
enum : uint32_t {
    // Only box, block and shade codes need names here. Letters, digits and the slash characters go
    // straight into the legends as their ASCII values, because code page 437 matches ASCII in that
    // range.
    Empty = 0x00, Bullet = 0x07, Ring = 0x09, LightShade = 0xB0, MediumShade = 0xB1, DarkShade = 0xB2,
    Vertical = 0xB3, TopRight = 0xBF, BottomLeft = 0xC0, Horizontal = 0xC4, BottomRight = 0xD9,
    TopLeft = 0xDA, FullBlock = 0xDB, LowerHalf = 0xDC, LeftHalf = 0xDD, RightHalf = 0xDE, UpperHalf = 0xDF,
};

// One legend entry. An art character `key` becomes glyph `code` drawn in `fg`.
struct Ink {
    char key;
    uint32_t code;
    XPColor fg;
};

using Art = std::string_view[kHeight];

// Paints the art onto the layer: every character but '.' must be in the legend.
void paint(XPLayer& layer, const Art& art, std::initializer_list<Ink> legend) {
    // Rows are checked only as they are reached. When a bad row throws, the earlier rows are
    // already painted, but the exception leaves the maker, so the layer is never used.
    for (int y = 0; y < kHeight; ++y) {
        if (art[y].size() != size_t(kWidth)) throw std::logic_error("art row is not 32 characters");
        for (int x = 0; x < kWidth; ++x) {
            const char key = art[y][x];
            if (key == '.') continue;
            const Ink* ink = nullptr;
            // The search does not stop at the first match. If two inks share a key, the last one
            // in the legend wins.
            for (const Ink& i : legend)
                if (i.key == key) ink = &i;
            if (!ink) throw std::logic_error(std::string("art character without ink: ") + key);
            // The cell is replaced whole, so painting a cell twice keeps only the second ink.
            layer.at(x, y) = {ink->code, ink->fg, kBackground};
        }
    }
}

// Every cell starts as code 0 in `fg` on the background. This makes layer 0 opaque even where its
// art is '.'.
XPLayer groundLayer(XPColor fg) { return XPLayer(kWidth, kHeight, {Empty, fg, kBackground}); }
// '.' cells keep whatever this two-argument constructor gives them.
XPLayer clearLayer() { return XPLayer(kWidth, kHeight); }

// Boot screen, layer 0: a single-line frame, the emblem (a double V), an antenna at the top
// right, the name, and the empty progress bar with its first quarter filled.
constexpr Art kBootBase = {
    "+------------------------------,",
    "|...........................o..|",
    "|...........................I..|",
    "|...........................I..|",
    "|...____..............____.mHm.|",
    "|...\\...\\............/.../.www.|",
    "|....\\...\\........../.../......|",
    "|.....\\...\\......../.../.......|",
    "|......\\...\\....../.../........|",
    "|.......\\...\\..../.../.........|",
    "|........\\...\\../.../..........|",
    "|.........\\...\\/.../...........|",
    "|..........\\....../............|",
    "|...........\\____/.............|",
    "|........VELMOR.OS.v0.1........|",
    "|.......mmmmmmmmmmmmmmmm.......|",
    "|.......H::::..........H.......|",
    "|.......wwwwwwwwwwwwwwww.......|",
    "|..............................|",
    "`------------------------------'",
};

// Boot screen, layers 1-4: the bar fills in four steps; layer 5: a sparkle at the antenna.
constexpr Art kBootStep1 = {
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", ".............%%%%...............", "................................",
    "................................", "................................",
};
// '#' covers columns 17-18 of row 16. The base bar has its ends at columns 8 and 23, its
// light-shade quarter at 9-12, and step 1 fills 13-16.
constexpr Art kBootStep2 = {
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", ".................##.............", "................................",
    "................................", "................................",
};
// This covers columns 17-20, so it repaints step 2's two cells and adds 19-20.
constexpr Art kBootStep3 = {
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", ".................####...........", "................................",
    "................................", "................................",
};
// These are columns 21-22, the last interior cells before the bar's right end at column 23.
constexpr Art kBootStep4 = {
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", ".....................HH.........", "................................",
    "................................", "................................",
};
// The rays sit at columns 25-26 and 30 of rows 1, 3 and 6. They flank the ring at column 28 of row
// 1 in the base.
constexpr Art kBootSparkle = {
    "................................", "..........................\\.../.", "................................",
    "........................../...\\.", "................................", "................................",
    "........................./....\\.", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................",
};

// Menu frame: block frame, a small device at the top right, the separator above the hint line.
constexpr Art kMenuBase = {
    "HwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwH",
    "[.........................mmmm.]",
    "[........................]::::[]",
    "[.........................wHHw.]",
    "[..............................]",
    "[..............................]",
    "[..............................]",
    "[..............................]",
    "[..............................]",
    "[..............................]",
    "[..............................]",
    "[..............................]",
    "[..............................]",
    "[..............................]",
    "[..............................]",
    "[..............................]",
    "[..............................]",
    "[------------------------------]",
    "[..............................]",
    "HmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmH",
};

} // namespace

// Layers are pushed in a fixed order: the base, then the four bar steps, then the sparkle, six in
// all. Their indices are layers 0 to 5.
XPPicture makeBootPicture() {
    XPPicture p;
    // White is the foreground of every empty base cell. Painted cells take their ink's colour
    // instead.
    XPLayer base = groundLayer(kWhite);
    paint(base, kBootBase,
          {{'+', TopLeft, kSky}, {',', TopRight, kSky}, {'`', BottomLeft, kSky}, {'\'', BottomRight, kSky},
           {'-', Horizontal, kSky}, {'|', Vertical, kSky},
           {'\\', '\\', kPink}, {'/', '/', kPink}, {'_', '_', kPurple},
           {'o', Ring, kAmber}, {'I', RightHalf, kWhite}, {'m', LowerHalf, kWhite}, {'w', UpperHalf, kWhite},
           {'H', FullBlock, kWhite}, {':', LightShade, kAmber},
           {'V', 'V', kWhite}, {'E', 'E', kWhite}, {'L', 'L', kWhite}, {'M', 'M', kWhite}, {'O', 'O', kWhite},
           {'R', 'R', kWhite}, {'S', 'S', kWhite}, {'v', 'v', kWhite}, {'0', '0', kWhite}, {'1', '1', kWhite}});
    // The name's own spaces and dot are cells of the text, not empty art cells.
    base.at(15, 14) = base.at(18, 14) = {' ', kWhite, kBackground};
    // In row 14 the name starts at column 9. Columns 15 and 18 are the gaps between words, and
    // column 21 is the dot inside "v0.1". All three were '.' in the art, so paint skipped them and
    // they are set here after painting.
    base.at(21, 14) = {'.', kWhite, kBackground};
    // The base must be pushed first because it is the only opaque layer.
    p.layers.push_back(std::move(base));

    // Each step pairs its art with a single ink. Steps 2 and 3 share the dark-shade '#', so step 3
    // differs from step 2 only by the cells it adds.
    const std::pair<const Art*, Ink> steps[] = {{&kBootStep1, {'%', MediumShade, kAmber}},
                                                {&kBootStep2, {'#', DarkShade, kAmber}},
                                                {&kBootStep3, {'#', DarkShade, kAmber}},
                                                {&kBootStep4, {'H', FullBlock, kGreen}}};
    // Each step gets a fresh clear layer. Its one-entry legend means any character other than '.'
    // and that step's key throws.
    for (const auto& [art, ink] : steps) {
        XPLayer layer = clearLayer();
        paint(layer, *art, {ink});
        p.layers.push_back(std::move(layer));
    }

    // The sparkle has its own layer so it can be shown apart from the bar steps. Its rays are
    // teal.
    XPLayer sparkle = clearLayer();
    paint(sparkle, kBootSparkle, {{'\\', '\\', kTeal}, {'/', '/', kTeal}});
    p.layers.push_back(std::move(sparkle));
    return p;
}

// The menu frame is one opaque layer; its header declares a single layer.
XPPicture makeMenuPicture() {
    XPPicture p;
    // Cream is the foreground of the empty cells, matching the frame's ink.
    XPLayer base = groundLayer(kCream);
    // The device occupies columns 25-30 of rows 1-3. In row 2 its sides are the ']' at column 25
    // and the '[' at column 30, drawn with the frame's half-block keys. The loop below recolours
    // only that box, so the outer frame at column 31 and row 0 stays cream.
    paint(base, kMenuBase,
          {{'H', FullBlock, kCream}, {'w', UpperHalf, kCream}, {'m', LowerHalf, kCream}, {'[', LeftHalf, kCream},
           {']', RightHalf, kCream}, {'-', Horizontal, kSage}, {':', LightShade, kSage}});
    // The device's body is sage; its frame characters share keys with the picture frame.
    for (int x = 25; x <= 30; ++x)
        for (int y = 1; y <= 3; ++y)
            if (base.at(x, y).code != Empty) base.at(x, y).fg = kSage;
    // The recolouring has to run after paint, which would otherwise set these cells back to their
    // legend colour.
    p.layers.push_back(std::move(base));
    return p;
}

} // namespace consolix::assets
