/*
 * Gives C++ code one compile-time description of the CoreFoundation values it exchanges:
 * fixed-width scalar aliases, opaque handles, numeric constants, the callback records that
 * collection calls take, and X-macro tables of call signatures. Handles are pointers to incomplete
 * structs, so code can store and pass them but never look inside them. The const and non-const
 * forms of a handle separate read-only collections from mutable ones. The static_asserts tie each
 * record and scalar to the sizes and offsets the framework reads. Each table row is expanded by
 * whatever macro the includer passes as X, so declarations, definitions and bindings all come from
 * one list.
 */
#pragma once
// Our declarations of the CoreFoundation types, constants and calls that this system uses,
// laid out as the framework has them on x86-64.
//
// The calls are listed once, as tables of (result, name, parameters): the loader binds
// `PLATFORM_CF_FUNCTIONS` into function pointers at run time, the stand-in library defines
// them, and a host program that links the stand-in declares them from the same tables.

#include <cstddef>

#include "platform/carbon/mactypes.h"

// Every handle below is a pointer to a struct, so it converts to CFTypeRef without a cast:
// CFRelease(aString) or CFEqual(a, b) accept any of them.
typedef const void* CFTypeRef;
// Signed and 8 bytes wide, so counts, lengths and indexes can also carry kCFNotFound (-1).
typedef long CFIndex;
typedef unsigned long CFOptionFlags;
typedef unsigned long CFHashCode;
typedef unsigned long CFTypeID;
typedef UInt32 CFStringEncoding;
// Type codes, comparison results and flag sets are full 64-bit words, which matches the parameter
// and result types in the call tables.
typedef CFIndex CFNumberType;
typedef CFIndex CFComparisonResult;
typedef CFOptionFlags CFStringCompareFlags;

// Opaque object types; only the stand-in library defines what is behind them.
typedef const struct CFAllocatorObject* CFAllocatorRef;
typedef const struct CFStringObject* CFStringRef;
typedef const struct CFNumberObject* CFNumberRef;
typedef const struct CFDataObject* CFDataRef;
typedef const struct CFArrayObject* CFArrayRef;
// The mutable handle is the same struct without const. A CFMutableArrayRef therefore converts
// implicitly to CFArrayRef and can go to read-only calls, but the reverse needs an explicit cast.
typedef struct CFArrayObject* CFMutableArrayRef;
typedef const struct CFDictionaryObject* CFDictionaryRef;
// Same pairing as the arrays: CFDictionarySetValue needs the mutable form, while
// CFDictionaryGetValue accepts either.
typedef struct CFDictionaryObject* CFMutableDictionaryRef;
// Bundle handles are non-const, unlike the others; every bundle call in the table takes or returns
// this type.
typedef struct CFBundleObject* CFBundleRef;
typedef const struct CFURLObject* CFURLRef;

// A null allocator tells each Create or Allocate call to use the framework's default allocator.
constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

// CFStringCompare returns one of these three; comparing "a" with "b" gives kCFCompareLessThan.
constexpr CFComparisonResult kCFCompareLessThan = -1;
constexpr CFComparisonResult kCFCompareEqualTo = 0;
constexpr CFComparisonResult kCFCompareGreaterThan = 1;
// A bit for compareOptions; with it set, "ABC" and "abc" compare as kCFCompareEqualTo.
constexpr CFStringCompareFlags kCFCompareCaseInsensitive = 1;

// The encoding tells CFStringCreateWithCString and CFStringGetCString how to read or write the
// char bytes.
constexpr CFStringEncoding kCFStringEncodingASCII = 0x0600;
constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;

// Returned in place of an index, which is why CFIndex is signed.
constexpr CFIndex kCFNotFound = -1;

// Number types: the fixed-width ones, then the C types they stand for on x86-64.
constexpr CFNumberType kCFNumberSInt8Type = 1;
constexpr CFNumberType kCFNumberSInt16Type = 2;
constexpr CFNumberType kCFNumberSInt32Type = 3;
// The type code tells CFNumberCreate and CFNumberGetValue how many bytes valuePtr points to: 4 for
// kCFNumberSInt32Type, 8 for kCFNumberSInt64Type.
constexpr CFNumberType kCFNumberSInt64Type = 4;
constexpr CFNumberType kCFNumberFloat32Type = 5;
constexpr CFNumberType kCFNumberFloat64Type = 6;
constexpr CFNumberType kCFNumberCharType = 7;
constexpr CFNumberType kCFNumberShortType = 8;
constexpr CFNumberType kCFNumberIntType = 9;
// On LP64, long, long long, CFIndex and NSInteger are all 8 bytes, so codes 10, 11, 14 and 15 all
// describe the same width.
constexpr CFNumberType kCFNumberLongType = 10;
constexpr CFNumberType kCFNumberLongLongType = 11;
constexpr CFNumberType kCFNumberFloatType = 12;
constexpr CFNumberType kCFNumberDoubleType = 13;
constexpr CFNumberType kCFNumberCFIndexType = 14;
constexpr CFNumberType kCFNumberNSIntegerType = 15;
// CGFloat is double in these declarations, so this code reads and writes 8 bytes, like
// kCFNumberFloat64Type.
constexpr CFNumberType kCFNumberCGFloatType = 16;

// Collection callbacks: how a collection retains, releases, describes, compares and hashes
// what it holds. Null members mean "do nothing" and pointer identity.
typedef const void* (*CFArrayRetainCallBack)(CFAllocatorRef allocator, const void* value);
// The retain callback returns the pointer that the collection stores. The release callback
// receives that stored pointer when the value leaves the collection.
typedef void (*CFArrayReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFArrayCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFArrayEqualCallBack)(const void* value1, const void* value2);

// Member order is the layout the framework reads, so fields must not be reordered or inserted; the
// static_asserts below check this.
struct CFArrayCallBacks {
    CFIndex version;
    CFArrayRetainCallBack retain;
    CFArrayReleaseCallBack release;
    CFArrayCopyDescriptionCallBack copyDescription;
    CFArrayEqualCallBack equal;
};

typedef const void* (*CFDictionaryRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFDictionaryReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFDictionaryCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFDictionaryEqualCallBack)(const void* value1, const void* value2);
// Keys that the equal callback finds equal must return the same hash, or a lookup with an equal
// key can miss.
typedef CFHashCode (*CFDictionaryHashCallBack)(const void* value);

// Key callbacks are the value callbacks plus hash, since only keys are looked up by content.
struct CFDictionaryKeyCallBacks {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
    CFDictionaryHashCallBack hash;
};

// Same shape as CFArrayCallBacks, so both records are 40 bytes.
struct CFDictionaryValueCallBacks {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
};

// The framework reads these scalars and records at fixed widths, so a size mismatch fails the
// build instead of corrupting a call.
static_assert(sizeof(CFIndex) == 8 && sizeof(CFTypeID) == 8 && sizeof(CFHashCode) == 8);
// One 8-byte version plus four 8-byte pointers makes 40 bytes, with equal at 8 + 3 × 8 = 32.
static_assert(sizeof(CFArrayCallBacks) == 40 && offsetof(CFArrayCallBacks, equal) == 32);
// A fifth pointer for hash sits at offset 40, which makes the record 48 bytes.
static_assert(sizeof(CFDictionaryKeyCallBacks) == 48 && offsetof(CFDictionaryKeyCallBacks, hash) == 40);
static_assert(sizeof(CFDictionaryValueCallBacks) == 40 && offsetof(CFDictionaryValueCallBacks, equal) == 32);

// The calls the plug-in binds. The last five are type checks for values that arrive from a host.
#define PLATFORM_CF_FUNCTIONS(X)                                                                                   \
    X(CFTypeRef, CFRetain, (CFTypeRef cf))                                                                         \
    X(void, CFRelease, (CFTypeRef cf))                                                                             \
    X(Boolean, CFEqual, (CFTypeRef cf1, CFTypeRef cf2))                                                            \
    X(CFHashCode, CFHash, (CFTypeRef cf))                                                                          \
    X(CFStringRef, CFCopyDescription, (CFTypeRef cf))                                                              \
    X(void*, CFAllocatorAllocate, (CFAllocatorRef allocator, CFIndex size, CFOptionFlags hint))                    \
    X(void, CFAllocatorDeallocate, (CFAllocatorRef allocator, void* ptr))                                          \
    X(CFArrayRef, CFArrayCreate,                                                                                   \
      (CFAllocatorRef allocator, const void** values, CFIndex numValues, const CFArrayCallBacks* callBacks))       \
    X(CFMutableArrayRef, CFArrayCreateMutable,                                                                     \
      (CFAllocatorRef allocator, CFIndex capacity, const CFArrayCallBacks* callBacks))                             \
    X(void, CFArrayAppendValue, (CFMutableArrayRef theArray, const void* value))                                   \
    X(CFBundleRef, CFBundleGetMainBundle, (void))                                                                  \
    X(CFBundleRef, CFBundleGetBundleWithIdentifier, (CFStringRef bundleID))                                        \
    X(CFURLRef, CFBundleCopyBundleURL, (CFBundleRef bundle))                                                       \
    X(CFURLRef, CFBundleCopyResourcesDirectoryURL, (CFBundleRef bundle))                                           \
    X(CFDataRef, CFDataCreate, (CFAllocatorRef allocator, const UInt8* bytes, CFIndex length))                     \
    X(const UInt8*, CFDataGetBytePtr, (CFDataRef theData))                                                         \
    X(CFIndex, CFDataGetLength, (CFDataRef theData))                                                               \
    X(CFMutableDictionaryRef, CFDictionaryCreateMutable,                                                           \
      (CFAllocatorRef allocator, CFIndex capacity, const CFDictionaryKeyCallBacks* keyCallBacks,                   \
       const CFDictionaryValueCallBacks* valueCallBacks))                                                          \
    X(const void*, CFDictionaryGetValue, (CFDictionaryRef theDict, const void* key))                               \
    X(void, CFDictionarySetValue, (CFMutableDictionaryRef theDict, const void* key, const void* value))            \
    X(CFNumberRef, CFNumberCreate, (CFAllocatorRef allocator, CFNumberType theType, const void* valuePtr))         \
    X(Boolean, CFNumberGetValue, (CFNumberRef number, CFNumberType theType, void* valuePtr))                       \
    X(CFComparisonResult, CFStringCompare,                                                                         \
      (CFStringRef theString1, CFStringRef theString2, CFStringCompareFlags compareOptions))                       \
    X(CFStringRef, CFStringCreateCopy, (CFAllocatorRef alloc, CFStringRef theString))                              \
    X(CFStringRef, CFStringCreateWithCString, (CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding)) \
    X(CFStringRef, CFStringCreateWithFormat,                                                                       \
      (CFAllocatorRef alloc, CFDictionaryRef formatOptions, CFStringRef format, ...))                              \
    X(Boolean, CFStringGetCString,                                                                                 \
      (CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding))                        \
    X(CFIndex, CFStringGetLength, (CFStringRef theString))                                                         \
    X(Boolean, CFURLGetFileSystemRepresentation,                                                                   \
      (CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer, CFIndex maxBufLen))                                \
    X(CFTypeID, CFGetTypeID, (CFTypeRef cf))                                                                       \
    X(CFTypeID, CFStringGetTypeID, (void))                                                                         \
    X(CFTypeID, CFNumberGetTypeID, (void))                                                                         \
    X(CFTypeID, CFDataGetTypeID, (void))                                                                           \
    X(CFTypeID, CFDictionaryGetTypeID, (void))

// Further calls that host programs use (reading what the plug-in hands out); the plug-in binds none.
#define PLATFORM_CF_HOST_FUNCTIONS(X)                                                                              \
    X(CFIndex, CFGetRetainCount, (CFTypeRef cf))                                                                   \
    X(CFTypeID, CFArrayGetTypeID, (void))                                                                          \
    X(CFTypeID, CFBundleGetTypeID, (void))                                                                         \
    X(CFTypeID, CFURLGetTypeID, (void))                                                                            \
    X(CFIndex, CFArrayGetCount, (CFArrayRef theArray))                                                             \
    X(const void*, CFArrayGetValueAtIndex, (CFArrayRef theArray, CFIndex idx))                                     \
    X(CFIndex, CFDictionaryGetCount, (CFDictionaryRef theDict))                                                    \
    X(void, CFDictionaryGetKeysAndValues, (CFDictionaryRef theDict, const void** keys, const void** values))       \
    X(void, CFDictionaryRemoveValue, (CFMutableDictionaryRef theDict, const void* key))                            \
    X(Boolean, CFNumberIsFloatType, (CFNumberRef number))
