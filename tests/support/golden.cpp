/*
 * Compares a rendered RGBA picture with a reference PNG and leaves evidence when they differ.
 * matchesGoldenIn decodes the reference through decodePng, counts differing pixels while it builds
 * a difference picture, and succeeds only when the sizes match and no pixel differs. Otherwise,
 * when updatingGoldens allows it, it rewrites the reference with writePngFile. If not, it writes
 * the actual picture and, for pictures of the same size, the difference picture, both under paths
 * relative to the working directory.
 */
#include "tests/support/golden.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "ravix/glue/png_write.h"

namespace testsupport {

using mivra::ImageRef;
using mivra::RGBA;

bool updatingGoldens() {
    const char* update = std::getenv("CORVANE_UPDATE_GOLDENS");
    // Only the exact value "1" turns updating on; an unset, empty or other value does not.
    return update && std::strcmp(update, "1") == 0;
}

bool writePngFile(ImageRef<RGBA> picture, const std::string& path) {
    ravix::Image image;
    image.type = ravix::Rgba8;
    image.data = reinterpret_cast<uint8_t*>(picture.pixels);
    image.pitch = int32_t(picture.pitch);
    image.width = picture.w;
    image.height = picture.h;
    image.layers = 1;
    image.error = nullptr;
    std::vector<uint8_t> bytes;
    // The callback appends each block the encoder emits and always accepts it.
    const bool encoded = ravix::writePng(image, 0, [&](const uint8_t* p, size_t n) {
        bytes.insert(bytes.end(), p, p + n);
        return true;
    });
    image.data = nullptr; // not the image's to free
    if (!encoded) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

::testing::AssertionResult matchesGoldenIn(const std::string& directory, ImageRef<RGBA> picture,
                                           const std::string& name) {
    const std::string goldenPath = directory + "/" + name + ".png";
    ravix::Image golden;
    const bool decoded = decodePng(goldenPath, golden);
    int differing = 0;
    std::vector<RGBA> difference(size_t(picture.w) * size_t(picture.h));
    // A missing or undecodable reference counts as a size mismatch, so no pixel comparison is
    // attempted.
    const bool sameSize = decoded && golden.width == picture.w && golden.height == picture.h;
    if (sameSize) {
        for (int y = 0; y < picture.h; ++y) {
            const auto* expected = reinterpret_cast<const RGBA*>(golden.row(y));
            for (int x = 0; x < picture.w; ++x) {
                const RGBA a = picture.pixel(x, y), e = expected[x];
                const bool same = a == e;
                differing += same ? 0 : 1;
                // Matching pixels are dimmed to a quarter and made opaque, so {200, 100, 40, 128}
                // becomes {50, 25, 10, 255}; differing pixels turn magenta.
                difference[size_t(y) * size_t(picture.w) + size_t(x)] =
                    same ? RGBA{uint8_t(a.r / 4), uint8_t(a.g / 4), uint8_t(a.b / 4), 255} : RGBA{255, 0, 255, 255};
            }
        }
        if (differing == 0) return ::testing::AssertionSuccess();
    }
    if (updatingGoldens() && writePngFile(picture, goldenPath))
        return ::testing::AssertionFailure() << "wrote the reference " << goldenPath << ": look at it";
    // These are bare file names, so they land in the working directory rather than beside the
    // reference.
    const std::string actual = name + ".actual.png", diff = name + ".difference.png";
    writePngFile(picture, actual);
    auto failure = ::testing::AssertionFailure();
    if (!sameSize) return failure << "no reference of that size at " << goldenPath << "; wrote " << actual;
    writePngFile(ImageRef<RGBA>{picture.w, picture.h, ptrdiff_t(picture.w) * 4, difference.data()}, diff);
    return failure << differing << " pixels differ from " << goldenPath << "; wrote " << actual << " and " << diff;
}

} // namespace testsupport
