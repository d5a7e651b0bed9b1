// ravix-encode: turns a picture that ravix decodes (PNG, JPEG, QOI, QOIX, SQZ) into QOIX or SQZ,
// or back into PNG to look at.
//
//   ravix-encode qoix IN OUT [--bits 8|10] [--lz4] [--premultiplied] [--grey] [--no-alpha]
//   ravix-encode sqz IN OUT [--mode grey|ycocg|oklab|matrix] [--levels N] [--scan raster|snake|morton|hilbert]
//                           [--chroma-delay] [--bytes N]
//   ravix-encode png IN OUT

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ravix/formats.h"
#include "ravix/image.h"
#include "tools/assets/qoix_encode.h"
#include "tools/assets/sqz_encode.h"

namespace {

// Prints the message after the tool's name on standard error and returns 1, so that every caller
// can return it straight from main as the exit status.
int fail(const std::string& message) {
    std::fprintf(stderr, "ravix-encode: %s\n", message.c_str());
    return 1;
}

// Gives the position of value among names, compared with strcmp, so that option words map to the
// numbers the options structs store (for example "oklab" gives 2); gives -1 when no name matches.
int indexOf(const char* value, std::initializer_list<const char*> names) {
    int i = 0;
    for (const char* name : names) {
        if (std::strcmp(value, name) == 0) return i;
        ++i;
    }
    return -1;
}

// True only when the file opened and all bytes were written, since the stream's state is tested
// after the single write.
bool writeFile(const std::string& path, const uint8_t* bytes, size_t length) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes), std::streamsize(length));
    return bool(out);
}

} // namespace

int main(int argc, char** argv) {
    using namespace ravix;
    if (argc < 4) return fail("usage: ravix-encode qoix|sqz|png IN OUT [options]");
    const std::string kind = argv[1], inPath = argv[2], outPath = argv[3];
    std::ifstream in(inPath, std::ios::binary);
    if (!in) return fail("cannot read " + inPath);
    // Reads the whole input into memory; the extra parentheses keep the declaration from being
    // parsed as a function.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    assets::QoixOptions qoix;
    assets::SqzOptions sqz;
    bool grey = false, noAlpha = false;
    long truncateTo = -1;
    // Options start after the three positional arguments. An option that takes a value consumes
    // the next argument through needValue. A missing value, an unknown option, or an unrecognised
    // mode or scan word each falls through to "bad option".
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto needValue = [&] {
            if (value == nullptr) return false;
            ++i;
            return true;
        };
        if (option == "--lz4") qoix.lz4 = true;
        else if (option == "--premultiplied") qoix.colourspace = 2;
        else if (option == "--grey") grey = true;
        else if (option == "--no-alpha") noAlpha = true;
        else if (option == "--chroma-delay") sqz.chromaDelay = true;
        else if (option == "--bits" && needValue()) qoix.bitDepth = std::atoi(value);
        else if (option == "--levels" && needValue()) sqz.levels = std::atoi(value);
        else if (option == "--bytes" && needValue()) truncateTo = std::atol(value);
        else if (option == "--mode" && needValue() && (sqz.colourMode = indexOf(value, {"grey", "ycocg", "oklab", "matrix"})) >= 0) {}
        else if (option == "--scan" && needValue() && (sqz.scanOrder = indexOf(value, {"raster", "snake", "morton", "hilbert"})) >= 0) {}
        else return fail("bad option " + option);
    }

    Image image;
    int flags = 0;
    // SQZ takes 8-bit samples without alpha: one grey channel for colour mode 0 and RGB for the
    // other modes, matching the channel counts encodeSqz accepts. For "png" no type flag is added
    // here.
    if (kind == "sqz") flags = Load8Bit | LoadDropAlpha | (sqz.colourMode == 0 ? LoadAsGrey : LoadAsRgb);
    else if (kind == "qoix") flags = (qoix.bitDepth == 10 ? Load16Bit : Load8Bit) | (grey ? LoadAsGrey : 0) | (noAlpha ? LoadDropAlpha : 0);
    // --premultiplied asks the loader for premultiplied samples whatever the output kind.
    if (qoix.colourspace == 2) flags |= LoadPremultiplied;
    flags |= LayoutNotFlipped | LayoutGapless;
    if (!image.loadFromMemory(bytes.data(), bytes.size(), flags)) return fail(inPath + ": " + image.error);
    // Gapless and top to bottom: rows are contiguous only when the pitch is the row length.
    if (!image.convertTo(image.type, LayoutNotFlipped | LayoutGapless) ||
        image.pitch != image.width * bytesPerPixel(image.type)) {
        return fail("cannot lay the picture out without padding");
    }

    std::vector<uint8_t> encoded;
    if (kind == "qoix") {
        const int channels = channelCount(image.type);
        // At 10 bits the picture was loaded as 16-bit samples. Each sample is rescaled to 0..1023
        // with rounding, so 65535 gives 1023 and 32768 gives 512, the range encodeQoix expects.
        if (qoix.bitDepth == 10) {
            std::vector<uint16_t> samples(size_t(image.width) * image.height * channels);
            std::memcpy(samples.data(), image.data, samples.size() * 2);
            for (uint16_t& s : samples) s = uint16_t((s * 1023u + 32767u) / 65535u);
            encoded = assets::encodeQoix(samples.data(), image.width, image.height, channels, qoix);
        } else {
            encoded = assets::encodeQoix(image.data, image.width, image.height, channels, qoix);
        }
    } else if (kind == "sqz") {
        encoded = assets::encodeSqz(image.data, image.width, image.height, channelCount(image.type), sqz);
        // --bytes cuts the SQZ stream to a prefix, never below 7 bytes: the fixed header alone is
        // 48 bits (6 bytes), and the first band's bit-plane count follows it. A limit at or above
        // the size leaves the stream whole.
        if (truncateTo >= 0 && size_t(truncateTo) < encoded.size()) encoded.resize(size_t(std::max(truncateTo, 7L)));
    } else if (kind == "png") {
        uint8_t* png = nullptr;
        size_t length = 0;
        // The PNG buffer comes back through an out pointer; it is copied into encoded and then
        // released with free.
        if (!saveToMemory(image, FormatPNG, 0, &png, &length)) return fail("PNG encoding failed");
        encoded.assign(png, png + length);
        std::free(png);
    } else {
        return fail("unknown output kind " + kind);
    }
    // Both encoders return an empty vector for parameters their format cannot hold, so an empty
    // result is the failure signal from either.
    if (encoded.empty()) return fail("the format cannot hold this picture with these options");
    if (!writeFile(outPath, encoded.data(), encoded.size())) return fail("cannot write " + outPath);
    std::printf("%s: %dx%d, %zu bytes\n", outPath.c_str(), image.width, image.height, encoded.size());
    return 0;
}
