// NSString, NSArray and the Foundation functions: NSLog and page allocation.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/standin/cocoa/objects.h"
#include "platform/standin/text/format.h"
#include "platform/standin/text/unicode.h"

namespace standin {
namespace {

Class stringClass = nullptr;
Class arrayClass = nullptr;

// ---- NSString: UTF-16 text, with its UTF-8 form made when first asked for ---------------------

struct StringState : objc_object {
    std::u16string text;
    std::string utf8;
    // The UTF-8 form is converted from the UTF-16 text on the first call to UTF8String and then
    // served from the cache.
    bool utf8Made = false;
};

id newString(Class cls, std::u16string text) {
    id string = allocateInstance(cls);
    stateOf<StringState>(string).text = std::move(text);
    return string;
}

id stringWithCharacters(Class cls, SEL, const unichar* characters, NSUInteger length) {
    // A null pointer is accepted only with length 0, which gives an empty string.
    if (characters == nullptr && length != 0) fail("+[NSString stringWithCharacters:length:]: null characters");
    return autorelease(newString(cls, std::u16string(reinterpret_cast<const char16_t*>(characters), length)));
}

id stringWithUTF8String(Class cls, SEL, const char* text) {
    if (text == nullptr) return nullptr;
    return autorelease(newString(cls, utf16FromUTF8(text)));
}

id stringInitWithUTF8String(id self, SEL, const char* text) {
    // A failed initializer releases the object it was given and answers nil, so the caller must
    // not use self afterwards.
    if (text == nullptr) {
        release(self);
        return nullptr;
    }
    stateOf<StringState>(self).text = utf16FromUTF8(text);
    return self;
}

NSUInteger stringLength(id self, SEL) {
    return stateOf<StringState>(self).text.size();
}

unichar stringCharacterAtIndex(id self, SEL, NSUInteger index) {
    const std::u16string& text = stateOf<StringState>(self).text;
    if (index >= text.size())
        fail("-[NSString characterAtIndex:]: index %lu beyond length %zu", index, text.size());
    return text[index];
}

// Valid as long as the string lives, as inside an autorelease pool on the platform.
const char* stringUTF8String(id self, SEL) {
    StringState& state = stateOf<StringState>(self);
    if (!state.utf8Made) {
        state.utf8 = utf8FromUTF16(state.text);
        state.utf8Made = true;
    }
    return state.utf8.c_str();
}

// The comparison is between UTF-16 code units, so two texts that differ only in Unicode
// normalization compare unequal. An object that is not an NSString is never equal.
BOOL stringIsEqualToString(id self, SEL, id other) {
    return other != nullptr && isKindOf(other, stringClass) &&
                   stateOf<StringState>(self).text == stateOf<StringState>(other).text
               ? YES
               : NO;
}

// Identity is checked first, so a string always equals itself.
BOOL stringIsEqual(id self, SEL op, id other) {
    return self == other || stringIsEqualToString(self, op, other);
}

NSUInteger stringHash(id self, SEL) {
    // The hash starts from a fixed constant and, for each code unit, XORs it in and multiplies.
    // Equal texts therefore hash equally, as isEqual: requires, and an empty string hashes to the
    // starting constant.
    NSUInteger h = 1469598103934665603ull;
    for (char16_t c : stateOf<StringState>(self).text) h = (h ^ c) * 1099511628211ull;
    return h;
}

// ---- NSArray -----------------------------------------------------------------------------------

struct ArrayState : objc_object {
    std::vector<id> objects;
    ~ArrayState() {
        for (id object : objects) release(object);
    }
};

NSUInteger arrayCount(id self, SEL) {
    return stateOf<ArrayState>(self).objects.size();
}

id arrayObjectAtIndex(id self, SEL, NSUInteger index) {
    const std::vector<id>& objects = stateOf<ArrayState>(self).objects;
    if (index >= objects.size()) fail("-[NSArray objectAtIndex:]: index %lu beyond count %zu", index, objects.size());
    return objects[index];
}

id arrayDescription(id self, SEL) {
    std::string text = "(";
    // A size above 1 means an element follows the opening parenthesis, so a separator is needed;
    // two elements a and b give "(a, b)".
    for (id object : stateOf<ArrayState>(self).objects) text += (text.size() > 1 ? ", " : "") + describe(object);
    return makeStringFromUTF8(text + ")");
}

} // namespace

id makeString(std::u16string_view text) {
    return autorelease(newString(stringClass, std::u16string(text)));
}

id makeStringFromUTF8(std::string_view text) {
    return autorelease(newString(stringClass, utf16FromUTF8(text)));
}

std::string utf8Of(id string) {
    // A nil string becomes "(null)" instead of being messaged.
    return string == nullptr ? "(null)" : send<const char*>(string, "UTF8String");
}

std::string describe(id object) {
    return object == nullptr ? "(null)" : utf8Of(send<id>(object, "description"));
}

id makeArray(const std::vector<id>& objects) {
    id array = allocateInstance(arrayClass);
    // Each element is retained here and released in the ArrayState destructor, so the array owns
    // its elements.
    for (id object : objects) stateOf<ArrayState>(array).objects.push_back(retain(object));
    return autorelease(array);
}

void registerFoundationClasses() {
    stringClass = defineClass<StringState>("NSString", builtins().object);
    addClassMethod(stringClass, "stringWithCharacters:length:", stringWithCharacters, "@#:r^SQ");
    addClassMethod(stringClass, "stringWithUTF8String:", stringWithUTF8String, "@#:r*");
    addMethod(stringClass, "initWithUTF8String:", stringInitWithUTF8String, "@@:r*");
    addMethod(stringClass, "length", stringLength, "Q@:");
    addMethod(stringClass, "characterAtIndex:", stringCharacterAtIndex, "S@:Q");
    addMethod(stringClass, "UTF8String", stringUTF8String, "r*@:");
    addMethod(stringClass, "isEqualToString:", stringIsEqualToString, "c@:@");
    addMethod(stringClass, "isEqual:", stringIsEqual, "c@:@");
    addMethod(stringClass, "hash", stringHash, "Q@:");
    // A string describes itself, which lets describe and NSLog print strings as they are.
    addMethod(stringClass, "description", returnSelf, "@@:");

    arrayClass = defineClass<ArrayState>("NSArray", builtins().object);
    addMethod(arrayClass, "count", arrayCount, "Q@:");
    addMethod(arrayClass, "objectAtIndex:", arrayObjectAtIndex, "@@:Q");
    addMethod(arrayClass, "description", arrayDescription, "@@:");
}

} // namespace standin

using namespace standin;

void NSLog(id format, ...) {
    if (format == nullptr) fail("NSLog: nil format");
    va_list args;
    va_start(args, format);
    // The format callback turns each object argument into text through its description, and a nil
    // object becomes "(null)".
    std::string text = formatWithObjects(utf8Of(format).c_str(), args,
                                         [](const void* object) { return describe(static_cast<id>(const_cast<void*>(object))); });
    va_end(args);
    std::fprintf(stderr, "%s\n", text.c_str());
}

// Whole pages, zero-filled.
void* NSAllocateMemoryPages(NSUInteger bytes) {
    size_t page = size_t(sysconf(_SC_PAGESIZE));
    // The size is rounded up to whole pages: with 4096-byte pages, 5000 bytes becomes 8192. A
    // request of 0 bytes still gets one page, and aligned_alloc needs the size to be a multiple of
    // the alignment, which this rounding guarantees.
    size_t rounded = (bytes + page - 1) / page * page;
    void* pages = std::aligned_alloc(page, rounded == 0 ? page : rounded);
    if (pages == nullptr) fail("NSAllocateMemoryPages: out of memory for %lu bytes", bytes);
    std::memset(pages, 0, rounded == 0 ? page : rounded);
    return pages;
}

// The pages come from aligned_alloc, so free releases them, and the size argument is not needed.
void NSDeallocateMemoryPages(void* pointer, NSUInteger) {
    std::free(pointer);
}
