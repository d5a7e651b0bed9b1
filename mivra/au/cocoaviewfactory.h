#pragma once
// The editor's view factory for Audio Unit hosts. A Cocoa host asks the unit's Cocoa-view
// property for a class name, finds that class in the running process, makes an instance and
// sends it `uiViewForAudioUnit:withSize:`. This module builds that class at run time, once per
// process, under a name ending in a random UUID (two copies of the library in one host must not
// share a class): an NSObject subclass conforming to `AUCocoaUIBase`, whose view method finds the
// instance's adapter through the private adapter-pointer property, creates the client's editor
// once per instance and opens its window.

#include <cstddef>

#include "platform/cocoa/cocoaapi.h"

namespace mivra {

class MivraCocoaViewFactory {
public:
    static constexpr const char kClassNamePrefix[] = "MivraCocoaViewFactory_";
    // The prefix, a UUID in its 36-character text form, and a terminating zero.
    static constexpr size_t kClassNameSize = sizeof kClassNamePrefix - 1 + 36 + 1;

    // Creates and registers the class, the first time only; safe from any thread. The Cocoa
    // functions must be bound.
    static void registerSubclass();

    // The registered class and its name (empty until the first registration).
    static Class clazz();
    static const char* customClassName();
};

} // namespace mivra
