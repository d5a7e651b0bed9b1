#pragma once
// The state files of corvane-host: an instance's class-info dictionary as an XML property list
// (keys with integer, real, string and data values), the form hosts keep presets in; the
// reader takes what standard writers make of it (plist.cpp).

#include <string>

#include "platform/carbon/corefoundationapi.h"

namespace host {

// The dictionary as XML text. False (with `error`) for a value of another kind.
bool writePropertyList(CFDictionaryRef dict, std::string& out, std::string& error);

// A new dictionary (standard callbacks; the caller releases it), or null with `error` (the line
// and what is wrong there).
CFMutableDictionaryRef parsePropertyList(const std::string& text, std::string& error);

// Why `text` is a property list of a form this reader does not take (binary, UTF-16), or null.
const char* unreadablePropertyListForm(const std::string& text);

} // namespace host
