#pragma once
// CFString: immutable text, held as UTF-8. Lengths and comparisons are in UTF-16 code units,
// as CoreFoundation counts them.

#include <string>

#include "platform/standin/corefoundation/object.h"

struct CFStringObject : standin::CFObject {
    explicit CFStringObject(std::string utf8);

    bool equals(const CFObject& other) const override;
    CFHashCode hash() const override;
    std::string describe() const override { return text; }

    const std::string text;
    const CFIndex utf16Length;
};
