// The editor's font draws every text a parameter shows: its name, its unit and its display text
// at the minimum, the default and the maximum.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <stb/stb_truetype.h>

#include "mivra/client/params.h"
#include "mivra/core/nogc.h"
#include "plugin/parameters.h"
#include "tools/assets/editorfont.h"

namespace {

// The code points of UTF-8 text; an invalid byte comes out as U+FFFD.
std::u32string decode(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto b = uint8_t(text[i]);
        const int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= text.size()) {
            out += U'\ufffd', ++i;
            continue;
        }
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) c = (c << 6) | (uint8_t(text[i + size_t(k)]) & 0x3F);
        out += c, i += size_t(extra) + 1;
    }
    return out;
}

TEST(EditorFont, HasAGlyphForEveryParameterText) {
    stbtt_fontinfo font;
    ASSERT_TRUE(stbtt_InitFont(&font, plugin::editorFont().data(), 0));
    mivra::Vec<mivra::Parameter*> parameters = plugin::buildCorvaneParameters();
    ASSERT_EQ(parameters.size(), 27u);
    for (mivra::Parameter* p : parameters) {
        std::vector<std::string> texts = {p->name(), p->label()};
        for (double n : {0.0, p->getNormalizedDefault(), 1.0}) {
            char buffer[64] = {};
            p->stringFromNormalizedValue(n, buffer, sizeof buffer);
            texts.emplace_back(buffer);
        }
        for (const std::string& text : texts) {
            for (char32_t c : decode(text)) {
                EXPECT_NE(stbtt_FindGlyphIndex(&font, int(c)), 0) << p->name() << ": \"" << text << "\" U+" << std::hex << uint32_t(c);
            }
        }
        mivra::destroyFree(p);
    }
}

} // namespace
