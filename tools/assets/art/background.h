#pragma once
// The editor's background: face plates, wells, scales, displays, keys, lamps and the bird, in base
// colour, material and height; and the raw layer laid over the lit picture (legends, the glass
// of the equaliser display, the closed beak). Everything is placed from the design sheet.

#include "tools/assets/art/lettering.h"
#include "tools/assets/art/surface.h"

namespace art {

// Paints everything onto `s` (which must have a raw layer and cover the whole design).
void paintBackground(Surface& s, const Lettering& lettering);

} // namespace art
