#pragma once
// The state files of corvane-host: an instance's class-info dictionary as an XML property list
// (keys with integer, real, string and data values), the form hosts keep presets in.

#include <string>

#include "platform/carbon/corefoundationapi.h"

namespace host {

// The dictionary as XML text. False (with `error`) for a value of another kind.
bool writePropertyList(CFDictionaryRef dict, std::string& out, std::string& error);

// A new dictionary (standard callbacks; the caller releases it), or null with `error`.
CFMutableDictionaryRef parsePropertyList(const std::string& text, std::string& error);

} // namespace host
