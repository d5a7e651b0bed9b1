// The Cocoa framework reduced to the functions its loader binds. Loading it stops the process if
// the loader asks for anything else; a loader that leaves one unbound keeps a null pointer.
// Everything is a do-nothing except what the loader's strings need: the class NSString, selector
// names (a selector is its name here) and a sender that makes and retains strings.

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/standin/export.h"
#include "tests/platform/cocoa/listed_cocoa.h"

namespace {

char stringClass; // the class object's address; nothing is read from it
ListedCocoaString made[4];
int madeCount = 0;

const char* lastStubCalled = nullptr;

} // namespace

// Each one sets a name of its own, so that no two share an address.
#define LISTED_STUB(name)                                                                                              \
    STANDIN_EXPORT void name() { lastStubCalled = #name; }

LISTED_STUB(objc_registerClassPair)
LISTED_STUB(class_addIvar)
LISTED_STUB(class_addMethod)
LISTED_STUB(class_addProtocol)
LISTED_STUB(class_conformsToProtocol)
LISTED_STUB(class_getInstanceMethod)
LISTED_STUB(method_setImplementation)
LISTED_STUB(objc_allocateClassPair)
LISTED_STUB(objc_disposeClassPair)
LISTED_STUB(objc_allocateProtocol)
LISTED_STUB(objc_registerProtocol)
LISTED_STUB(objc_getProtocol)
LISTED_STUB(protocol_addMethodDescription)
LISTED_STUB(objc_lookUpClass)
LISTED_STUB(objc_msgSendSuper)
LISTED_STUB(objc_msgSend_stret)
LISTED_STUB(object_getClassName)
LISTED_STUB(object_getInstanceVariable)
LISTED_STUB(object_setInstanceVariable)
LISTED_STUB(NSAllocateMemoryPages)
LISTED_STUB(NSDeallocateMemoryPages)
LISTED_STUB(NSLog)
LISTED_STUB(NSApplicationLoad)

STANDIN_EXPORT void* objc_getClass(const char* name) {
    return std::strcmp(name, "NSString") == 0 ? &stringClass : nullptr;
}

STANDIN_EXPORT const char* sel_registerName(const char* name) { return name; }

// Called as every method is: (receiver, selector, the method's arguments).
STANDIN_EXPORT void* objc_msgSend(void* receiver, const char* selector, const char16_t* characters, size_t length) {
    if (receiver == &stringClass && std::strcmp(selector, "stringWithCharacters:length:") == 0 &&
        madeCount < int(std::size(made)) && length <= std::size(made[0].text)) {
        ListedCocoaString& s = made[madeCount++];
        std::copy(characters, characters + length, s.text);
        s.length = length;
        return &s;
    }
    const bool isString = receiver >= static_cast<void*>(made) && receiver < static_cast<void*>(made + madeCount);
    if (isString && std::strcmp(selector, "retain") == 0) {
        ++static_cast<ListedCocoaString*>(receiver)->retains;
        return receiver;
    }
    return nullptr;
}
