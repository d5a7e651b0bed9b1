#pragma once
// The basic scalar types of the macOS C interfaces, as they are on x86-64 (LP64).
// Written for this project; the widths below are what the frameworks' calls exchange.

#include <cstddef>
#include <cstdint>

typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;
typedef float Float32;
typedef double Float64;
typedef unsigned char Boolean;
typedef unsigned char Byte;

typedef SInt32 OSStatus;
typedef SInt16 OSErr;
typedef UInt32 FourCharCode;
typedef FourCharCode OSType;
typedef char* Ptr;
typedef Ptr* Handle;

// A four-character code as a number, first character in the most significant byte.
constexpr UInt32 fourCharCode(const char (&code)[5]) {
    return (UInt32(UInt8(code[0])) << 24) | (UInt32(UInt8(code[1])) << 16) | (UInt32(UInt8(code[2])) << 8) |
           UInt32(UInt8(code[3]));
}

static_assert(sizeof(Boolean) == 1);
static_assert(sizeof(Handle) == 8, "the declarations describe x86-64 only");
static_assert(fourCharCode("aufx") == 0x61756678);
