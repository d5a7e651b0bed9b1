#pragma once
// Code page 437 to Unicode, with the display forms of the control codes (0x01-0x1F as the PC's
// symbols, 0x7F as a house) that pictures drawn for text screens rely on.

#include <array>
#include <cstdint>

namespace consolix {

extern const std::array<uint16_t, 256> CP437_TO_UNICODE;

} // namespace consolix
