// The one translation unit that compiles stb_truetype (Debian's libstb-dev).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
// Its allocations go behind the refusal hook, and a refusal reaches the glyph cache (font.h).
#include <cstdlib>

#include "mivra/graphics/font.h"
#define STBTT_malloc(bytes, userData) ((void)(userData), mivra::glyphRasterAllocate(bytes))
#define STBTT_free(block, userData) ((void)(userData), std::free(block))
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop
