// Text: a warm 24-character label through fillText against cairo_show_text with the same font
// through cairo's FreeType backend (grey anti-aliasing, no hinting); cold glyph rendering,
// stb_truetype against FreeType (printed only: the dependency is fixed).

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "mivra/graphics/font.h"
#include "tools/assets/editorfont.h"

namespace {

// Twenty-four bytes, all ASCII, so the FreeType loop below can load one character per byte.
constexpr const char* kLabel = "Formant shift: -3.50 st!"; // 24 characters
constexpr int kW = 320, kH = 40;

void textOurs(benchmark::State& state) {
    // Static, so the font is built once and its glyph cache persists across every registered size.
    // The untimed call before the loop fills the cache for this size.
    static mivra::Font font(plugin::editorFont());
    std::vector<mivra::RGBA> pixels(size_t(kW * kH), mivra::RGBA{20, 20, 20, 255});
    const mivra::ImageRef<mivra::RGBA> image{kW, kH, kW * 4, pixels.data()};
    const float size = float(state.range(0));
    mivra::fillText(image, font, kLabel, size, 0, mivra::RGBA{240, 240, 240, 255}, 4, 28); // warm the cache
    for (auto _ : state) {
        mivra::fillText(image, font, kLabel, size, 0, mivra::RGBA{240, 240, 240, 255}, 4, 28);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// Owns a FreeType library and a face read from the embedded font bytes. The destructor frees the
// face before the library it belongs to.
struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FreeTypeFace() {
        FT_Init_FreeType(&library);
        FT_New_Memory_Face(library, plugin::kEditorFont, FT_Long(plugin::kEditorFontSize), 0, &face);
    }
    ~FreeTypeFace() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
};

void textCairo(benchmark::State& state) {
    // Static like the font in textOurs, so every run reuses one face.
    static FreeTypeFace ft;
    std::vector<uint32_t> pixels(size_t(kW * kH), 0xff141414u);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                   CAIRO_FORMAT_ARGB32, kW, kH, kW * 4);
    // Loading without hinting, together with the options below (grey anti-aliasing, no hint style,
    // no metric hinting), sets cairo to the rendering the comparison names.
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft.face, FT_LOAD_NO_HINTING);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    // Each draw creates and destroys a context and sets face, options, size, colour and the point
    // (4, 28) again, the same 4, 28 that textOurs passes to fillText.
    auto draw = [&] {
        cairo_t* cr = cairo_create(surface);
        cairo_set_font_face(cr, face);
        cairo_set_font_options(cr, options);
        cairo_set_font_size(cr, double(state.range(0)));
        cairo_set_source_rgb(cr, 240 / 255.0, 240 / 255.0, 240 / 255.0);
        cairo_move_to(cr, 4, 28);
        cairo_show_text(cr, kLabel);
        cairo_destroy(cr);
    };
    draw(); // warm cairo's glyph cache
    for (auto _ : state) {
        draw();
        benchmark::DoNotOptimize(pixels.data());
    }
    // Releases the options, the font face and the surface after the loop. The FreeType face they
    // wrap lives on in the static.
    cairo_font_options_destroy(options);
    cairo_font_face_destroy(face);
    cairo_surface_destroy(surface);
}

// Every glyph of the label rendered anew: a fresh font (empty cache) per iteration.
void coldOurs(benchmark::State& state) {
    std::vector<mivra::RGBA> pixels(size_t(kW * kH));
    const mivra::ImageRef<mivra::RGBA> image{kW, kH, kW * 4, pixels.data()};
    for (auto _ : state) {
        // Built inside the timed loop, so the cost includes constructing the font as well as
        // rendering every glyph into its empty cache.
        mivra::Font font(plugin::editorFont());
        mivra::fillText(image, font, kLabel, float(state.range(0)), 0, mivra::RGBA{240, 240, 240, 255}, 4, 28);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void coldFreeType(benchmark::State& state) {
    for (auto _ : state) {
        // Library init, face load and sizing are timed in every iteration, as the fresh font is in
        // coldOurs.
        FreeTypeFace ft;
        FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(state.range(0)));
        for (const char* c = kLabel; *c != 0; ++c) {
            // The cast through uint8_t keeps a byte above 127 from becoming a huge code point
            // where char is signed. Every byte, repeats and spaces included, is loaded and
            // rendered anew.
            FT_Load_Char(ft.face, FT_ULong(uint8_t(*c)), FT_LOAD_RENDER | FT_LOAD_NO_HINTING);
            benchmark::DoNotOptimize(ft.face->glyph->bitmap.buffer);
        }
    }
}

// Registers each case at 12 and 16 pixels. Both sides read the size from range(0), and the /ours
// and /peer suffixes pair them.
const bool registered = [] {
    for (int size : {12, 16}) {
        benchmark::RegisterBenchmark("fillText_warm/ours", textOurs)->Arg(size);
        benchmark::RegisterBenchmark("fillText_warm/peer", textCairo)->Arg(size);
        benchmark::RegisterBenchmark("glyphs_cold/ours", coldOurs)->Arg(size);
        benchmark::RegisterBenchmark("glyphs_cold/peer", coldFreeType)->Arg(size);
    }
    return true;
}();

} // namespace
