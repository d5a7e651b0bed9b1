#pragma once
// A replacement Cocoa framework that exports the loader's functions and nothing else. Its NSString
// class makes only the strings asked of it with stringWithCharacters:length:, as records that a
// test reads through the ids the loader keeps.

#include <cstddef>

struct ListedCocoaString {
    char16_t text[32];
    size_t length;
    int retains; // "retain" messages received
};
