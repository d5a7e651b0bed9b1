#pragma once
// The console grid as a golden text dump: the 20 rows of characters, then the 20 rows of colour
// bytes (background and foreground index as two hex digits per cell).

#include <string>

#include "consolix/console.h"

namespace velmor::testutil {

std::string gridDump(const consolix::CSX_Console& console);

// Compares `dump` with `directory/name.txt`. A missing reference is written there (and the
// check fails, so that it is looked at); a different one leaves `name.actual.txt` in the
// working directory.
bool matchesGridGolden(const std::string& directory, const std::string& name, const std::string& dump,
                       std::string* message);

} // namespace velmor::testutil
