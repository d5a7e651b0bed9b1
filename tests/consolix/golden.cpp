/*
 * Encodes a picture to PNG bytes and compares them with the reference file DIRECTORY/NAME.png.
 * When CORVANE_UPDATE_GOLDEN is exactly "1", the reference is overwritten and the check passes. On
 * a mismatch, NAME.actual.png always goes to the working directory. NAME.diff.png follows only
 * when the reference decodes at the same size.
 */
#include "tests/consolix/golden.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "ravix/image.h"
#include "tools/assets/picture_files.h"

namespace consolix::testutil {

namespace {

// A file that cannot be opened reads as an empty vector, so the comparison fails instead of
// throwing.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// trunc replaces any earlier file whole; write errors are not reported.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

bool matchesGolden(const std::string& directory, const std::string& name, const std::vector<mivra::RGBA>& pixels,
                   int width, int height) {
    const std::string goldenPath = directory + "/" + name + ".png";
    const std::vector<uint8_t> actual = ravix::assets::encodePng(pixels.data(), width, height, ravix::Rgba8);
    const char* update = std::getenv("CORVANE_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        writeFile(goldenPath, actual);
        return true;
    }
    const std::vector<uint8_t> golden = readFile(goldenPath);
    // Byte equality, so identical pixels encoded differently still fail.
    if (golden == actual) return true;

    writeFile(name + ".actual.png", actual);
    ravix::Image expected;
    // Diffing needs the reference to exist, decode and have matching width and height; otherwise
    // only the actual picture is written.
    if (!golden.empty() && expected.loadFromMemory(golden.data(), golden.size(), 0x21A0C00) &&
        expected.width == width && expected.height == height) {
        std::vector<mivra::RGBA> diff(pixels.size());
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const mivra::RGBA*>(expected.row(y));
            for (int x = 0; x < width; ++x) {
                // Row-major index computed in size_t; at width 576, pixel (3, 2) is 2 * 576 + 3 =
                // 1155.
                const size_t i = size_t(y) * width + x;
                // Equal pixels become opaque black and differing ones opaque red.
                diff[i] = row[x] == pixels[i] ? mivra::RGBA{0, 0, 0, 255} : mivra::RGBA{255, 0, 0, 255};
            }
        }
        writeFile(name + ".diff.png", ravix::assets::encodePng(diff.data(), width, height, ravix::Rgba8));
    }
    std::fprintf(stderr, "%s differs from %s: wrote %s.actual.png\n", name.c_str(), goldenPath.c_str(), name.c_str());
    return false;
}

} // namespace consolix::testutil
