// corvane_art_preview: the editor's pictures as a user sees them, for judging the art.
//
//   corvane_art_preview OUTPUT_DIRECTORY [FONT_DIRECTORY] [--from PICTURE_DIRECTORY]
//
// The pictures are the embedded ones, or with --from the files corvane_make_art wrote there.
// Writes, at 1x (576 × 414) and 2x (1152 × 828):
//   editor_1x.png, editor_2x.png       the lit editor with its widgets in a typical state
//   background_1x.png, background_2x.png  the lit background and raw layer alone
//   knob_small_1x.png, knob_small_2x.png  strip A (Tonal Boost) at the values 0, 0.5 and 1
//   knob_pitch_1x.png, knob_pitch_2x.png  strip B (Pitch) at the same values
// and overlay.png (2x): the lit background with every design rectangle outlined (by what the art
// does under it) and, with FONT_DIRECTORY, every label's ink box.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "tools/assets/art/lettering.h"
#include "tools/assets/art/preview.h"
#include "tools/assets/editordesign.h"
#include "tools/assets/picture_files.h"

namespace {

using namespace mivra;
namespace d = plugin::design;

// Copies each scanline into one packed RGBA buffer of width × height × 4 bytes before PNG
// encoding. A failed open or a short write prints the path and returns false. The caller keeps
// going with the other files either way.
bool write(const std::string& path, const OwnedImage<RGBA>& image) {
    std::vector<uint8_t> packed(size_t(image.width()) * image.height() * 4);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(&packed[size_t(y) * image.width() * 4], image.scanline(y), size_t(image.width()) * 4);
    const std::vector<uint8_t> png = ravix::assets::encodePng(packed.data(), image.width(), image.height(), ravix::Rgba8);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const bool ok = f != nullptr && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    if (f != nullptr) std::fclose(f);
    if (!ok) std::fprintf(stderr, "corvane_art_preview: cannot write %s\n", path.c_str());
    return ok;
}

// Draws a one-pixel frame from the scaled, rounded rectangle, with the right and bottom edges
// pulled in by one pixel so the frame lies inside it. For example, x0 = 10 and x1 = 20 at scale 2
// give columns 20 through 39. Pixels off the image are skipped, so a box crossing the border is
// drawn only in part.
void outline(OwnedImage<RGBA>& image, float scale, float x0, float y0, float x1, float y1, RGBA colour) {
    const int ax = int(std::round(x0 * scale)), ay = int(std::round(y0 * scale));
    const int bx = int(std::round(x1 * scale)) - 1, by = int(std::round(y1 * scale)) - 1;
    auto put = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < image.width() && y < image.height()) image.pixel(x, y) = colour;
    };
    for (int x = ax; x <= bx; ++x) put(x, ay), put(x, by);
    for (int y = ay; y <= by; ++y) put(ax, y), put(bx, y);
}

// Cyan for flat widgets, yellow for every knob look, green for keys, LEDs and push rows, and
// magenta for any other look.
RGBA colourOf(d::Look look) {
    switch (look) {
    case d::Look::flat: return {80, 220, 255, 255};
    case d::Look::knobPictureA:
    case d::Look::knobPictureB:
    case d::Look::drawnKnob: return {255, 220, 60, 255};
    case d::Look::keyFace:
    case d::Look::ledFace:
    case d::Look::pushRow: return {120, 255, 120, 255};
    default: return {255, 120, 255, 255};
    }
}

// Three renders side by side, each cropped around one knob.
bool knobSheet(const art::preview::Pictures& p, std::string_view id, float art::preview::State::*value, int width,
               const std::string& path) {
    // Pixels per design unit, taking the design as 576 units wide, so a width of 1152 gives 2.
    const float scale = float(width) / 576.0f;
    const d::Rect r = d::findWidget(id)->rect;
    // The crop reaches 32% of the knob's width past each side. For a 40-unit knob at 2x, each
    // panel is int((40 + 25.6) × 2) = 131 pixels wide.
    const float margin = r.width() * 0.32f;
    const int x0 = int((r.x0 - margin) * scale), y0 = int((r.y0 - margin) * scale);
    const int w = int((r.width() + 2 * margin) * scale), h = int((r.height() + 2 * margin) * scale);
    OwnedImage<RGBA> sheet;
    sheet.size(3 * w, h);
    int i = 0;
    // Each pass starts from a default State and sets only the member that `value` points to, so
    // the other widgets keep their defaults in all three panels.
    for (float v : {0.0f, 0.5f, 1.0f}) {
        art::preview::State state;
        state.*value = v;
        OwnedImage<RGBA> frame;
        // The height follows the same scale from 414 design units, so 828 at 2x.
        art::preview::renderEditor(p, width, int(std::round(414 * scale)), state, frame);
        // Panel i fills sheet columns i × w through i × w + w − 1.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) sheet.pixel(i * w + x, y) = frame.pixel(x0 + x, y0 + y);
        ++i;
    }
    return write(path, sheet);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: corvane_art_preview OUTPUT_DIRECTORY [FONT_DIRECTORY]\n");
        return 2;
    }
    const std::string out = argv[1];
    std::string fonts, from;
    // --from takes the next argument as the picture directory. Any other argument becomes the font
    // directory, so a later one replaces an earlier one, and a trailing --from with nothing after
    // it becomes the font directory itself.
    for (int i = 2; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--from" && i + 1 < argc) from = argv[++i];
        else fonts = argv[i];
    }
    // Declared outside the if so the spans written into files still point at live bytes while
    // pictures is built and used.
    std::vector<std::vector<uint8_t>> bytes;
    art::preview::Files files = art::preview::embeddedFiles();
    if (!from.empty()) {
        // slots and names are parallel arrays: entry i of names is read into the span that slot i
        // points to, so their orders must match.
        std::span<const uint8_t>* slots[] = {&files.diffuse, &files.material, &files.depth, &files.skybox,
                                             &files.rawLayer, &files.logo, &files.knobA, &files.knobB};
        const char* names[] = {"diffuse.sqz", "material.sqz", "depth.qoix", "skybox.jpg", "rawlayer.qoix", "logo.png",
                               "knob_small.qoix", "knob_pitch.qoix"};
        bytes.resize(8);
        for (int i = 0; i < 8; ++i) {
            // A missing file reads as empty, so its slot becomes an empty span with no error
            // reported here.
            std::ifstream in(from + "/" + names[i], std::ios::binary);
            bytes[size_t(i)].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            *slots[i] = bytes[size_t(i)];
        }
    }
    const art::preview::Pictures pictures(files);
    bool ok = true;
    for (int factor : {1, 2}) {
        const std::string suffix = "_" + std::to_string(factor) + "x.png";
        OwnedImage<RGBA> image;
        art::preview::State state;
        art::preview::renderEditor(pictures, 576 * factor, 414 * factor, state, image);
        ok &= write(out + "/editor" + suffix, image);
        // The same state with widgets off gives the background render, and it overwrites image.
        state.widgets = false;
        art::preview::renderEditor(pictures, 576 * factor, 414 * factor, state, image);
        ok &= write(out + "/background" + suffix, image);
        // knobTransient is paired with tonalBoost for strip A, and knobPitch with pitch for strip
        // B.
        ok &= knobSheet(pictures, d::ids::knobTransient, &art::preview::State::tonalBoost, 576 * factor, out + "/knob_small" + suffix);
        ok &= knobSheet(pictures, d::ids::knobPitch, &art::preview::State::pitch, 576 * factor, out + "/knob_pitch" + suffix);
    }
    // The overlay.
    OwnedImage<RGBA> image;
    art::preview::State state;
    state.widgets = false;
    art::preview::renderEditor(pictures, 1152, 828, state, image);
    // Each widget's design rectangle is outlined at scale 2, coloured by its look.
    for (const d::Widget& w : d::kWidgets) outline(image, 2, w.rect.x0, w.rect.y0, w.rect.x1, w.rect.y1, colourOf(w.look));
    if (!fonts.empty()) {
        const art::Lettering lettering(fonts);
        for (const d::Label& label : d::kLabels) {
            float box[4];
            // Fills box with x0, y0, x1, y1 in design units, which are then outlined at scale 2.
            lettering.inkBox(label, 2, box);
            outline(image, 2, box[0], box[1], box[2], box[3], RGBA{255, 90, 60, 255});
        }
    }
    ok &= write(out + "/overlay.png", image);
    // `ok &=` lets every remaining file be attempted after a failure. The exit code is 1 if any
    // write failed.
    return ok ? 0 : 1;
}
