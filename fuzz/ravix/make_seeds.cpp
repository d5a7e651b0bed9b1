// Writes a few small valid pictures of each format into the directory given, as the fuzzers'
// starting corpus: without them a fuzzer spends its short run finding the headers.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ravix/pixeltype.h"
#include "tools/assets/picture_files.h"
#include "tools/assets/qoix_encode.h"
#include "tools/assets/sqz_encode.h"
#include "tools/assets/synth_picture.h"

namespace {

// Writes the bytes in binary mode. If the file cannot be opened, the program exits with status 1.
void write(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::exit(1);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::vector<uint8_t> jpeg(int w, int h, int components, bool progressive) {
    ravix::assets::JpegOptions o;
    o.components = components, o.progressive = progressive;
    // The synthesised picture has as many components as the encoder is told, so its buffer matches
    // the layout the encoder reads.
    return ravix::assets::encodeJpeg(ravix::assets::synthPicture(w, h, components, 3).data(), w, h, o);
}

std::vector<uint8_t> png(int w, int h, ravix::PixelType type) {
    // The channel count comes from the pixel type, so RGBA gets four samples per pixel and grey
    // gets one.
    return ravix::assets::encodePng(ravix::assets::synthPicture(w, h, ravix::channelCount(type), 5).data(), w, h, type);
}

} // namespace

int main(int argc, char** argv) {
    using namespace ravix::assets;
    // Expects exactly two arguments; any other count returns 1 without writing anything.
    if (argc != 3) return 1;
    // The format is the first argument and the directory the second.
    const std::string dir = argv[2], format = argv[1];
    if (format == "jpeg") {
        // 17×9 and 9×8 do not fill whole 8-pixel JPEG blocks, so the edge blocks stick out past
        // the picture; 16×16 fills them exactly.
        write(dir + "/baseline.jpg", jpeg(17, 9, 3, false));
        write(dir + "/progressive.jpg", jpeg(16, 16, 3, true));
        write(dir + "/grey.jpg", jpeg(9, 8, 1, false));
    } else if (format == "png") {
        write(dir + "/rgba.png", png(9, 7, ravix::Rgba8));
        write(dir + "/grey.png", png(8, 8, ravix::Grey8));
    } else if (format == "qoi") {
        write(dir + "/rgba.qoi", encodeQoi(synthPicture(9, 7, 4, 1).data(), 9, 7, 4));
    } else if (format == "qoix") {
        // Four channel counts, two depths and two lz4 settings make 16 files, named like
        // "c1d8.qoix" or "c3d10lz4.qoix".
        for (int channels = 1; channels <= 4; ++channels)
            for (int depth : {8, 10})
                for (bool lz4 : {false, true}) {
                    QoixOptions o;
                    o.bitDepth = depth, o.lz4 = lz4;
                    const auto eight = synthPicture(9, 7, channels, 2);
                    // 1023 is the largest 10-bit sample. Both pictures are made each time, and the
                    // depth decides which one the encoder gets.
                    const auto ten = synthPicture16(9, 7, channels, 2, 1023);
                    write(dir + "/c" + std::to_string(channels) + "d" + std::to_string(depth) + (lz4 ? "lz4" : "") + ".qoix",
                          depth == 8 ? encodeQoix(eight.data(), 9, 7, channels, o) : encodeQoix(ten.data(), 9, 7, channels, o));
                }
    } else if (format == "sqz") {
        // Four colour modes by four scan orders make 16 files, from "m0s0.sqz" to "m3s3.sqz".
        for (int mode = 0; mode < 4; ++mode)
            for (int scan = 0; scan < 4; ++scan) {
                SqzOptions o;
                // chromaDelay is on for the odd scan orders, 1 and 3.
                o.colourMode = mode, o.scanOrder = scan, o.chromaDelay = scan & 1;
                // Mode 0 gets a one-channel picture and the other modes get three channels,
                // matching the count passed to `encodeSqz`.
                const auto pixels = synthPicture(17, 9, mode == 0 ? 1 : 3, 4);
                write(dir + "/m" + std::to_string(mode) + "s" + std::to_string(scan) + ".sqz",
                      encodeSqz(pixels.data(), 17, 9, mode == 0 ? 1 : 3, o));
            }
    } else {
        // An unknown format writes nothing and returns 1.
        return 1;
    }
    return 0;
}
