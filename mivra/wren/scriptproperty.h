#pragma once
// One script-visible field of a widget (`ScriptPropertyDesc`) and the ten storage kinds with the
// conversions a script write or read goes through.
//
// A description reaches its field through an accessor made from the field's member pointer: it
// takes the `UIElement` sub-object (what an `Element` object of the "ui" module points to) and
// returns the field's address, the compiler adjusting for the class's layout. A byte offset
// could not be had without an object for a polymorphic class, and the accessor is exactly that
// offset, measured from the `UIElement` sub-object.
//
// Writes never store an undefined value: a number that has no value of an integer kind (not
// finite, or outside the range its truncation takes) is ignored like a value of the wrong type.

#include <cstdint>
#include <string_view>

#include "mivra/graphics/pixels.h"

namespace mivra {

class UIElement;

// The kinds, by code. The names scripts know them by are in comments.
enum class ScriptPropertyKind : int32_t {
    boolean = 0, // bool: 8 bits, 0 or 1; only a script boolean is written
    int8 = 1,    // byte
    uint8 = 2,   // ubyte
    int16 = 3,   // short
    uint16 = 4,  // ushort
    int32 = 5,   // int
    uint32 = 6,  // uint
    float32 = 7, // float
    float64 = 8, // double
    rgba = 9,    // RGBA: four 8-bit channels r, g, b, a, written at once, read one at a time
};

constexpr int kScriptPropertyKindCount = 10;

// The name of a kind as scripts know it ("ubyte", "RGBA").
const char* scriptPropertyKindName(ScriptPropertyKind kind);

// The kind a field of type M is exported as. Other types have no kind: exporting one fails to
// compile.
template <typename M>
struct ScriptKindOf;
template <> struct ScriptKindOf<bool> { static constexpr ScriptPropertyKind kind = ScriptPropertyKind::boolean; };
template <> struct ScriptKindOf<int8_t> { static constexpr ScriptPropertyKind kind = ScriptPropertyKind::int8; };
template <> struct ScriptKindOf<uint8_t> { static constexpr ScriptPropertyKind kind = ScriptPropertyKind::uint8; };
template <> struct ScriptKindOf<int16_t> { static constexpr ScriptPropertyKind kind = ScriptPropertyKind::int16; };
template <> struct ScriptKindOf<uint16_t> { static constexpr ScriptPropertyKind kind = ScriptPropertyKind::uint16; };
template <> struct ScriptKindOf<int32_t> { static constexpr ScriptPropertyKind kind = ScriptPropertyKind::int32; };
template <> struct ScriptKindOf<uint32_t> { static constexpr ScriptPropertyKind kind = ScriptPropertyKind::uint32; };
template <> struct ScriptKindOf<float> { static constexpr ScriptPropertyKind kind = ScriptPropertyKind::float32; };
template <> struct ScriptKindOf<double> { static constexpr ScriptPropertyKind kind = ScriptPropertyKind::float64; };
template <> struct ScriptKindOf<RGBA> { static constexpr ScriptPropertyKind kind = ScriptPropertyKind::rgba; };
static_assert(sizeof(bool) == 1 && sizeof(RGBA) == 4, "the kinds' storage sizes");

// The field's address inside the widget whose `UIElement` sub-object is given. Only called on a
// widget of the class the description belongs to (or of a class derived from it).
using ScriptFieldAccessor = void* (*)(UIElement* element);

// The accessor of field `member` of class T (or of one of T's bases).
template <typename T, auto member>
void* scriptFieldOf(UIElement* element) {
    return &(static_cast<T*>(element)->*member);
}

// One exported field, a plain value.
struct ScriptPropertyDesc {
    ScriptPropertyKind kind;
    ScriptFieldAccessor field; // in place of a byte offset; see above
    int32_t index;             // position in its class's property list, from 0
    std::string_view name;     // as scripts use it; a static text of the declaring class
};

// The number truncated toward zero to 32 bits, when it has such a truncation: finite and
// strictly between -2^31 - 1 and 2^31. Not-a-number has none.
bool truncateScriptNumber(double value, int32_t* out);

// What a write did.
enum class ScriptWrite {
    ignored,   // not a value of the kind: nothing stored
    unchanged, // stored, and the field holds what it held
    changed,   // stored, and the widget must be redrawn
};

// Writes a script boolean to a field of kind bool.
ScriptWrite writeScriptBool(void* field, bool value);
// Writes a script number to a field of kind 1 to 8 (another kind is a broken precondition).
// Integer kinds truncate toward zero to 32 bits (64 for uint) and keep the low bits; a number
// without such a truncation is ignored. Float and double count a not-a-number as a change.
ScriptWrite writeScriptNumber(ScriptPropertyKind kind, void* field, double value);
// Writes four numbers to an RGBA field: each clamped to [0, 255] and truncated. A not-a-number
// component has no channel value: the write is ignored.
ScriptWrite writeScriptRGBA(void* field, const double components[4]);

bool readScriptBool(const void* field);
// The value of a field of kind 1 to 8 as a script number.
double readScriptNumber(ScriptPropertyKind kind, const void* field);
// Channel 0 to 3 (r, g, b, a) of an RGBA field.
double readScriptRGBAChannel(const void* field, int channel);

} // namespace mivra
