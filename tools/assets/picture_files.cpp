/*
 * Turns tightly packed raw pixels into a complete JPEG, PNG or QOI file in memory, each returned
 * as a byte vector. encodeJpeg drives libjpeg's compressor into a memory destination, encodePng
 * copies the pixels into a ravix Image and hands it to saveToMemory, and encodeQoi calls the
 * reference encoder. Each library's malloc'd output is copied into the vector and then freed. The
 * three functions share no state, and the PNG and QOI paths return an empty vector when their
 * library fails.
 */
#include "tools/assets/picture_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <qoi.h>

#include "ravix/formats.h"
#include "ravix/image.h"

namespace ravix::assets {

std::vector<uint8_t> encodeJpeg(const uint8_t* pixels, int w, int h, const JpegOptions& o) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    // libjpeg allocates and grows `buffer` itself; only after jpeg_finish_compress do `buffer` and
    // `length` describe the whole file, which is why the copy and free come last.
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = o.components;
    // Any component count other than 1 or 3 is taken as CMYK.
    cinfo.in_color_space = o.components == 1 ? JCS_GRAYSCALE : o.components == 3 ? JCS_RGB : JCS_CMYK;
    // jpeg_set_defaults derives its settings from in_color_space, so it must follow that
    // assignment, and every option set below it overrides a default.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, o.quality, TRUE);
    cinfo.write_JFIF_header = o.jfif ? TRUE : FALSE;
    cinfo.density_unit = UINT8(o.densityUnit);
    cinfo.X_density = UINT16(o.xDensity);
    cinfo.Y_density = UINT16(o.yDensity);
    if (o.progressive) jpeg_simple_progression(&cinfo);
    // Markers can only be written between jpeg_start_compress and the first scanline.
    jpeg_start_compress(&cinfo, TRUE);
    if (!o.exif.empty()) {
        std::vector<uint8_t> app1 = {'E', 'x', 'i', 'f', 0, 0};
        app1.insert(app1.end(), o.exif.begin(), o.exif.end());
        // JPEG_APP0 + 1 is the APP1 marker that carries Exif.
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, app1.data(), unsigned(app1.size()));
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        // Row offsets assume no padding: with w = 640 and 3 components, row 2 starts at 2 × 640 ×
        // 3 = 3840 bytes.
        JSAMPROW row = const_cast<uint8_t*>(pixels + size_t(cinfo.next_scanline) * w * o.components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + length);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> encodePng(const void* pixels, int w, int h, PixelType type, int flags) {
    Image image;
    const size_t bytes = size_t(w) * h * bytesPerPixel(type);
    image.allocation = std::malloc(bytes);
    std::memcpy(image.allocation, pixels, bytes);
    image.data = static_cast<uint8_t*>(image.allocation);
    // The pitch equals the packed row width, matching the no-padding contract in the header.
    image.type = type, image.width = w, image.height = h, image.layers = 1, image.pitch = w * bytesPerPixel(type);
    image.error = nullptr;
    uint8_t* file = nullptr;
    size_t length = 0;
    if (!saveToMemory(image, FormatPNG, flags, &file, &length)) return {};
    std::vector<uint8_t> out(file, file + length);
    std::free(file);
    return out;
}

std::vector<uint8_t> encodeQoi(const uint8_t* pixels, int w, int h, int channels) {
    // qoi_encode returns null for a description it rejects, such as a channel count other than 3
    // or 4, and that case becomes an empty vector below.
    const qoi_desc desc{unsigned(w), unsigned(h), uint8_t(channels), QOI_SRGB};
    int length = 0;
    void* file = qoi_encode(pixels, &desc, &length);
    if (file == nullptr) return {};
    std::vector<uint8_t> out(static_cast<uint8_t*>(file), static_cast<uint8_t*>(file) + length);
    std::free(file);
    return out;
}

} // namespace ravix::assets
