/*
 * Exposes the compiled-in boot and menu picture bytes as read-only spans, each sized by its
 * matching size constant.
 */
#include "consolix/pictures.h"

#include <cstddef>

namespace consolix {

// Compiled in from the generator's output.
extern const unsigned char kBootPicture[];
extern const std::size_t kBootPictureSize;
extern const unsigned char kMenuPicture[];
extern const std::size_t kMenuPictureSize;

std::span<const uint8_t> bootPicture() { return {kBootPicture, kBootPictureSize}; }
std::span<const uint8_t> menuPicture() { return {kMenuPicture, kMenuPictureSize}; }

} // namespace consolix
