// JPEG through libjpeg-turbo. Its default error handler calls exit(); ours jumps back here
// instead, so a corrupt file fails the load and never ends the host. Nothing with a destructor
// lives in the function that calls setjmp. Resolution comes from the saved APP0 (JFIF) and APP1
// (EXIF) markers, in file order, later ones overwriting earlier ones.

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "ravix/glue/loaders.h"
#include "ravix/glue/resolution.h"
#include "mivra/core/outofmemory.h"

namespace ravix {

namespace {

// Pairs the stream with its handle so the decoder's source can read through them.
struct StreamRef {
    IOStream* io;
    void* handle;
};

// The read callback of the decoder: whole bytes read, and whether the stream is at its end.
size_t stream_read_jpeg(void* userData, uint8_t* buffer, size_t count, bool* eofFlag) {
    auto* s = static_cast<StreamRef*>(userData);
    const size_t got = s->io->read(buffer, 1, count, s->handle);
    if (eofFlag != nullptr) *eofFlag = s->io->eof(s->handle) != 0;
    return got;
}

// Size of the input buffer that fillInputBuffer refills on each call.
constexpr size_t kInputBufferBytes = 4096;

// The decoder source. libjpeg sees only `manager`, which is the first member, so the callbacks can
// cast cinfo->src back to the whole Source to reach the stream and the buffer.
struct Source {
    jpeg_source_mgr manager;
    StreamRef stream;
    JOCTET buffer[kInputBufferBytes];
};

// There is nothing to set up or release here, because the Source lives in the decoder's permanent
// pool and is freed by jpeg_destroy_decompress.
void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    bool eof = false;
    size_t got = stream_read_jpeg(&src->stream, src->buffer, kInputBufferBytes, &eof);
    if (got == 0) {
        // A truncated file ends with an inserted end-of-image marker, as libjpeg expects.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        got = 2;
    }
    // Returns TRUE with at least two bytes, so the decoder never suspends to wait for input.
    src->manager.next_input_byte = src->buffer;
    src->manager.bytes_in_buffer = got;
    return TRUE;
}

// Skips `count` bytes and refills as often as needed. E.g. skipping 5000 bytes with 100 buffered
// refills twice (4900 left, then 804) and then advances 804 bytes.
void skipInputData(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    if (count <= 0) return;
    while (count > long(src->manager.bytes_in_buffer)) {
        count -= long(src->manager.bytes_in_buffer);
        fillInputBuffer(cinfo);
    }
    src->manager.next_input_byte += count;
    src->manager.bytes_in_buffer -= size_t(count);
}

// The standard error manager plus the jump target. onError casts cinfo->err back to this struct,
// so `manager` must stay the first member.
struct ErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's exiting error handler, so control returns to the setjmp in decodeJpeg with
// the value 1.
[[noreturn]] void onError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}
// Message output is dropped, including the truncation warning that fillInputBuffer raises.
void silent(j_common_ptr) {}

enum class JpegStatus { Ok, Failed, BadComponents };

struct JpegResult {
    uint8_t* pixels = nullptr;
    int width = 0, height = 0, channels = 0;
    Resolution resolution;
};

// True when the marker's saved data begins with the `length` bytes of `id`; the length check keeps
// memcmp inside short markers.
bool startsWith(const jpeg_saved_marker_ptr m, const char* id, size_t length) {
    return m->data_length >= length && std::memcmp(m->data, id, length) == 0;
}

// False when an EXIF block is malformed.
bool readResolution(j_decompress_ptr cinfo, Resolution& r) {
    static constexpr char kJfif[] = "JFIF";       // with its zero byte: 5
    static constexpr char kExif[] = "Exif\0";     // with its zero byte: 6
    // Markers come in file order, so a later JFIF or EXIF block overrides values that an earlier
    // one set, and a JFIF block that is too short leaves the resolution as it was.
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m != nullptr; m = m->next) {
        if (m->marker == JPEG_APP0 && startsWith(m, kJfif, 5))
            applyJfif(r, m->data + 5, m->data_length - 5);
        else if (m->marker == JPEG_APP0 + 1 && startsWith(m, kExif, 6) && !applyExif(r, m->data + 6, m->data_length - 6))
            return false;
    }
    return true;
}

// Grey from RGB with the weights 0.299, 0.587, 0.114 in 16-bit fixed point.
uint8_t greyOf(int r, int g, int b) { return uint8_t((19595 * r + 38470 * g + 7471 * b + 32768) >> 16); }

// Writes `channels` (1, 3 or 4) per pixel from a decoded row of RGB, RGBA, grey or CMYK.
void finishRow(const uint8_t* in, J_COLOR_SPACE space, int width, int channels, uint8_t* out) {
    // `in` holds one sample per pixel for grey, three for RGB and four for CMYK, which matches the
    // output colour space set in decodeJpeg.
    for (int x = 0; x < width; ++x, out += channels) {
        int r, g, b;
        if (space == JCS_GRAYSCALE) {
            r = g = b = in[x];
        } else if (space == JCS_CMYK) {
            // Adobe's inverted CMYK, the form these files use.
            const uint8_t* p = in + 4 * x;
            // Each colour is scaled by K with rounding; e.g. C 200 and K 128 give (25600 + 127) /
            // 255 = 100.
            r = (p[0] * p[3] + 127) / 255, g = (p[1] * p[3] + 127) / 255, b = (p[2] * p[3] + 127) / 255;
        } else {
            const uint8_t* p = in + 3 * x;
            r = p[0], g = p[1], b = p[2];
        }
        // Grey input is copied exactly. Colour input is weighted with weights that sum to 65536,
        // so white maps to 255.
        if (channels == 1) {
            out[0] = space == JCS_GRAYSCALE ? uint8_t(r) : greyOf(r, g, b);
        } else {
            out[0] = uint8_t(r), out[1] = uint8_t(g), out[2] = uint8_t(b);
            // A fourth channel is opaque alpha, since JPEG stores none.
            if (channels == 4) out[3] = 255;
        }
    }
}

// `requested`: -1 as stored, 1, 3 or 4. Only plain data lives here, because of setjmp.
JpegStatus decodeJpeg(StreamRef* stream, int requested, JpegResult* result) {
    // Nothing declared here may have a destructor, because the longjmp back to the setjmp below
    // skips destructors.
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onError;
    errors.manager.output_message = silent;
    // Both pointers are volatile because they change after setjmp and are read in its error
    // branch; without volatile their values there would be indeterminate.
    uint8_t* volatile pixels = nullptr;
    uint8_t* volatile row = nullptr;
    // setjmp returns 0 at first and 1 when onError jumps back from a libjpeg call below. The
    // branch frees whatever has been allocated by then; both pointers stay null until allocation.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(pixels);
        std::free(row);
        return JpegStatus::Failed;
    }
    jpeg_create_decompress(&cinfo);
    // Allocated from the decoder's permanent pool, so jpeg_destroy_decompress releases it on each
    // path, the error jump included.
    auto* source = static_cast<Source*>((*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, sizeof(Source)));
    source->manager.init_source = initSource;
    source->manager.fill_input_buffer = fillInputBuffer;
    source->manager.skip_input_data = skipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = termSource;
    source->manager.bytes_in_buffer = 0;
    source->manager.next_input_byte = nullptr;
    source->stream = *stream;
    cinfo.src = &source->manager;
    // APP0 and APP1 are each saved whole, up to 0xFFFF bytes, so readResolution can walk them
    // after the header has been read.
    jpeg_save_markers(&cinfo, JPEG_APP0, 0xFFFF);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    // With TRUE, a stream that holds only tables and no image makes libjpeg raise an error, which
    // lands in the setjmp branch.
    jpeg_read_header(&cinfo, TRUE);

    const int stored = cinfo.num_components;
    // Only 1, 3 and 4 components map to grey, RGB and CMYK below; any other count gets its own
    // status, separate from a decoding failure.
    if (stored != 1 && stored != 3 && stored != 4) {
        jpeg_destroy_decompress(&cinfo);
        return JpegStatus::BadComponents;
    }
    if (!readResolution(&cinfo, result->resolution)) {
        jpeg_destroy_decompress(&cinfo);
        return JpegStatus::Failed;
    }
    // -1 keeps the stored count, so a CMYK file with 4 components comes out as RGBA with opaque
    // alpha, and a grey file comes out as one channel.
    const int channels = requested == -1 ? stored : requested;
    J_COLOR_SPACE space = stored == 1 ? JCS_GRAYSCALE : stored == 4 ? JCS_CMYK : JCS_RGB;
    cinfo.out_color_space = space;
    jpeg_start_decompress(&cinfo);
    const int width = int(cinfo.output_width), height = int(cinfo.output_height);
    // One decoded row uses the decoder's own component count, which can differ from `channels`;
    // e.g. 3 bytes per pixel of RGB are converted to 1 grey channel.
    const size_t rowBytes = size_t(width) * cinfo.output_components;
    pixels = static_cast<uint8_t*>(mivra::tryMalloc(size_t(width) * height * channels));
    row = static_cast<uint8_t*>(mivra::tryMalloc(rowBytes));
    if (pixels == nullptr || row == nullptr) {
        jpeg_destroy_decompress(&cinfo);
        std::free(pixels);
        std::free(row);
        return JpegStatus::Failed;
    }
    // Works one scanline at a time: each line is decoded into `row` and then converted into row y
    // of `pixels`.
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
        finishRow(row, space, width, channels, pixels + size_t(y) * width * channels);
    }
    // `row` is freed here, while `pixels` passes to the result and belongs to the caller from this
    // point on.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::free(row);
    result->pixels = pixels;
    result->width = width;
    result->height = height;
    result->channels = channels;
    return JpegStatus::Ok;
}

} // namespace

void loadJPEG(Image& image, IOStream* io, void* handle, int, int flags, void*) {
    if (!loadFlagsAreValid(flags)) {
        image.fail(kErrorInvalidFlags);
        return;
    }
    int requested = -1;
    // Only grey with alpha dropped and none added asks the decoder for one channel; other grey
    // requests decode as stored and leave the conversion to finishLoad. E.g. LoadAsRgb |
    // LoadAddAlpha gives 4, and LoadAsRgb | LoadDropAlpha gives 3.
    if (flags & LoadAsGrey)
        requested = (flags & LoadDropAlpha) && !(flags & LoadAddAlpha) ? 1 : -1;
    else if (flags & LoadAsRgb)
        requested = (flags & LoadAddAlpha) ? 4 : (flags & LoadDropAlpha) ? 3 : -1;
    StreamRef stream{io, handle};
    JpegResult result;
    const JpegStatus status = decodeJpeg(&stream, requested, &result);
    // Failed covers libjpeg errors, malformed EXIF blocks and allocation failure, while
    // BadComponents gets its own error text.
    if (status == JpegStatus::Failed) {
        image.fail(kErrorDecoding);
        return;
    }
    if (status == JpegStatus::BadComponents) {
        image.fail(kErrorComponents);
        return;
    }
    // On failure checkDecodedSize frees the pixels and sets the error, so returning is enough
    // here.
    if (!checkDecodedSize(image, result.pixels, result.width, result.height)) return;
    // Channels are 1, 3 or 4 at this point, matching Grey8, Rgb8 and Rgba8.
    const PixelType type = result.channels == 1 ? Grey8 : result.channels == 3 ? Rgb8 : Rgba8;
    finishLoad(image, result.pixels, type, result.width, result.height, result.width * result.channels, flags,
               result.resolution.aspect, result.resolution.yDpi);
}

} // namespace ravix
