// String: byte-indexed text, UTF-8 aware where a method speaks of code points.
//
// Indexes are byte offsets. A code point that starts at an index is decoded when its bytes
// form a UTF-8 sequence of a value up to U+10FFFF; otherwise the single byte is malformed and
// stands for itself. Substrings taken by range re-encode what starts at each index of the
// range: a byte that continues a decoded sequence contributes nothing, a malformed byte
// itself. What split and replace keep of a string, and what trim leaves, are its own bytes,
// whatever they encode. Every loop over bytes here steps by at least one.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

#include "wren/core/natives.h"
#include "wren/runtime/heap.h"
#include "wren/runtime/lists.h"
#include "wren/runtime/strings.h"
#include "wren/syntax/lexer.h"

namespace wren::core {

namespace {

String* self(const Value* args) { return as<String>(args[0]); }

bool isContinuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

// Largest code point: a four-byte form of a larger value is malformed.
constexpr int kMaxCodePoint = 0x10ffff;

// The code point whose UTF-8 sequence starts at p (with `left` bytes available), or -1, and
// the sequence's length in bytes. The lead byte's run of high one bits gives the length (none:
// a byte of its own), and the bits below that run start the value.
int decodeAt(const unsigned char* p, size_t left, uint32_t* width = nullptr) {
  int length = std::countl_one(p[0]);
  if (length == 0) {
    if (width != nullptr) *width = 1;
    return p[0];
  }
  if (length < 2 || length > 4 || static_cast<size_t>(length) > left) return -1;
  int value = p[0] & (0x7f >> length);
  for (const unsigned char* tail = p + 1; tail < p + length; tail++) {
    if (!isContinuation(*tail)) return -1;
    value = value << 6 | (*tail & 0x3f);
  }
  if (value > kMaxCodePoint) return -1;
  if (width != nullptr) *width = static_cast<uint32_t>(length);
  return value;
}

const unsigned char* bytesOf(const String* s) { return reinterpret_cast<const unsigned char*>(s->bytes()); }

// Where the sequence that holds index i of b[lo, hi) starts: its lead when i continues a
// well-formed sequence, else i itself (a malformed byte stands alone). A sequence is at most
// four bytes long, so the look back is too.
uint32_t unitStart(const unsigned char* b, uint32_t lo, uint32_t hi, uint32_t i) {
  for (uint32_t j = i; j > lo && j + 3 > i && isContinuation(b[j]);) {
    j--;
    if (isContinuation(b[j])) continue;
    uint32_t width = 0;
    return decodeAt(b + j, hi - j, &width) >= 0 && j + width > i ? j : i;
  }
  return i;
}

// What index i of s contributes to a substring: the code point that starts there, re-encoded,
// nothing for the rest of a well-formed sequence, and a malformed byte as itself.
void appendAt(std::string& out, const String* s, uint32_t i) {
  const unsigned char* b = bytesOf(s);
  int cp = decodeAt(b + i, s->length - i);
  if (cp >= 0) {
    appendUtf8(out, static_cast<uint32_t>(cp));
  } else if (unitStart(b, 0, s->length, i) == i) {
    out += static_cast<char>(b[i]);
  }
}

Value substring(WrenVM* vm, const String* s, uint32_t start, uint32_t count, int step) {
  std::string out;
  for (uint32_t k = 0; k < count; k++) appendAt(out, s, static_cast<uint32_t>(static_cast<int64_t>(start) + int64_t{k} * step));
  return stringValue(vm, out);
}

// The code point at an index as a string of its own (a malformed byte stays one byte).
Value codePointString(WrenVM* vm, const String* s, uint32_t index) {
  const unsigned char* b = bytesOf(s);
  int cp = decodeAt(b + index, s->length - index);
  if (cp < 0) return stringValue(vm, std::string_view(s->bytes() + index, 1));
  std::string out;
  appendUtf8(out, static_cast<uint32_t>(cp));
  return stringValue(vm, out);
}

// Byte offset of needle in s at or after `from`, or -1.
int64_t find(const String* s, const String* needle, uint32_t from) {
  std::string_view hay(s->bytes(), s->length);
  size_t at = hay.find(std::string_view(needle->bytes(), needle->length), from);
  return at == std::string_view::npos ? -1 : static_cast<int64_t>(at);
}

Outcome fromCodePoint(WrenVM* vm, Value* args) {
  if (!checkInt(vm, args[1], "Code point")) return Outcome::Error;
  double cp = args[1].asNum();
  if (cp < 0) return failText(vm, "Code point cannot be negative.");
  if (cp > 0x10ffff) return failText(vm, "Code point cannot be greater than 0x10ffff.");
  std::string out;
  appendUtf8(out, static_cast<uint32_t>(cp));
  return done(args, stringValue(vm, out));
}

Outcome fromByte(WrenVM* vm, Value* args) {
  if (!checkInt(vm, args[1], "Byte")) return Outcome::Error;
  double byte = args[1].asNum();
  if (byte < 0) return failText(vm, "Byte cannot be negative.");
  if (byte > 0xff) return failText(vm, "Byte cannot be greater than 0xff.");
  char c = static_cast<char>(static_cast<int>(byte));
  return done(args, stringValue(vm, std::string_view(&c, 1)));
}

Outcome plus(WrenVM* vm, Value* args) {
  if (!checkString(vm, args[1], "Right operand")) return Outcome::Error;
  String* a = self(args);
  String* b = as<String>(args[1]);
  if (size_t{a->length} + b->length > kMaxStringLength) return failText(vm, "String is too long.");
  String* s = newUninitString(vm, size_t{a->length} + b->length);
  std::memcpy(s->bytes(), a->bytes(), a->length);
  std::memcpy(s->bytes() + a->length, b->bytes(), b->length);
  return done(args, objectValue(s));
}

Outcome times(WrenVM* vm, Value* args) {
  if (!isCount(args[1])) return failText(vm, "Count must be a non-negative integer.");
  String* s = self(args);
  if (s->length == 0) return done(args, args[0]);
  // The product is checked before any conversion: a count of 1e300 has no integer type.
  double total = args[1].asNum() * s->length;
  if (total > kMaxStringLength) return failText(vm, "String is too long.");
  auto count = static_cast<size_t>(args[1].asNum());
  String* out = newUninitString(vm, static_cast<size_t>(total));
  for (size_t i = 0; i < count; i++) std::memcpy(out->bytes() + i * s->length, s->bytes(), s->length);
  return done(args, objectValue(out));
}

Outcome equals(WrenVM*, Value* args) {
  return doneBool(args, isKind(args[1], Kind::String) && stringsEqual(self(args), as<String>(args[1])));
}
Outcome notEquals(WrenVM*, Value* args) {
  return doneBool(args, !isKind(args[1], Kind::String) || !stringsEqual(self(args), as<String>(args[1])));
}

Outcome subscript(WrenVM* vm, Value* args) {
  String* s = self(args);
  if (args[1].isNum()) {
    uint32_t index;
    if (!checkIndex(vm, args[1], s->length, "Subscript", &index)) return Outcome::Error;
    return done(args, codePointString(vm, s, index));
  }
  if (!isKind(args[1], Kind::Range)) return failText(vm, "Subscript must be a number or a range.");
  Slice range;
  if (!rangeSlice(vm, as<Range>(args[1]), s->length, &range)) return Outcome::Error;
  return done(args, substring(vm, s, range.start, range.length, range.step));
}

Outcome contains(WrenVM* vm, Value* args) {
  if (!checkString(vm, args[1], "Argument")) return Outcome::Error;
  return doneBool(args, find(self(args), as<String>(args[1]), 0) >= 0);
}

Outcome startsWith(WrenVM* vm, Value* args) {
  if (!checkString(vm, args[1], "Argument")) return Outcome::Error;
  std::string_view s = view(self(args));
  return doneBool(args, s.substr(0, as<String>(args[1])->length) == view(as<String>(args[1])));
}

Outcome endsWith(WrenVM* vm, Value* args) {
  if (!checkString(vm, args[1], "Argument")) return Outcome::Error;
  std::string_view s = view(self(args));
  std::string_view tail = view(as<String>(args[1]));
  return doneBool(args, s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail);
}

Outcome indexOf(WrenVM* vm, Value* args) {
  if (!checkString(vm, args[1], "Argument")) return Outcome::Error;
  return doneNum(args, static_cast<double>(find(self(args), as<String>(args[1]), 0)));
}

Outcome indexOfFrom(WrenVM* vm, Value* args) {
  if (!checkString(vm, args[1], "Argument")) return Outcome::Error;
  uint32_t start;
  if (!checkIndex(vm, args[2], self(args)->length, "Start", &start)) return Outcome::Error;
  return doneNum(args, static_cast<double>(find(self(args), as<String>(args[1]), start)));
}

// The start of the next code point after `index`, or false.
Outcome iterate(WrenVM* vm, Value* args) {
  String* s = self(args);
  if (args[1].isNull()) return s->length == 0 ? doneBool(args, false) : doneNum(args, 0);
  if (!checkInt(vm, args[1], "Iterator")) return Outcome::Error;
  double at = args[1].asNum();
  // Past the end (however far: the cast below needs it in range) no code point follows.
  if (at < 0 || at >= s->length) return doneBool(args, false);
  auto i = static_cast<uint32_t>(at);
  const unsigned char* b = bytesOf(s);
  do {
    i++;
    if (i >= s->length) return doneBool(args, false);
  } while (isContinuation(b[i]));
  return doneNum(args, static_cast<double>(i));
}

Outcome iteratorValue(WrenVM* vm, Value* args) {
  uint32_t index;
  if (!checkIndex(vm, args[1], self(args)->length, "Iterator", &index)) return Outcome::Error;
  return done(args, codePointString(vm, self(args), index));
}

Outcome iterateByte(WrenVM* vm, Value* args) {
  String* s = self(args);
  if (args[1].isNull()) return s->length == 0 ? doneBool(args, false) : doneNum(args, 0);
  if (!checkInt(vm, args[1], "Iterator")) return Outcome::Error;
  double at = args[1].asNum();
  if (at < 0 || at + 1 >= s->length) return doneBool(args, false);
  return doneNum(args, at + 1);
}

// A String native run on the string a byte or code point view holds, as if called on it.
template <NativeFn fn>
Outcome onViewed(WrenVM* vm, Value* args) {
  Value source = as<Instance>(args[0])->fields()[0];
  if (!isKind(source, Kind::String)) return failText(vm, "The viewed text must be a string.");
  args[0] = source;
  return fn(vm, args);
}

Outcome byteAt(WrenVM* vm, Value* args) {
  uint32_t index;
  if (!checkIndex(vm, args[1], self(args)->length, "Index", &index)) return Outcome::Error;
  return doneNum(args, bytesOf(self(args))[index]);
}

Outcome byteCount(WrenVM*, Value* args) { return doneNum(args, self(args)->length); }

Outcome codePointAt(WrenVM* vm, Value* args) {
  String* s = self(args);
  uint32_t index;
  if (!checkIndex(vm, args[1], s->length, "Index", &index)) return Outcome::Error;
  const unsigned char* b = bytesOf(s);
  if (isContinuation(b[index])) return doneNum(args, -1);
  return doneNum(args, decodeAt(b + index, s->length - index));
}

// Code points, counting each step of iteration (a malformed byte is one).
Outcome count(WrenVM*, Value* args) {
  String* s = self(args);
  const unsigned char* b = bytesOf(s);
  double n = 0;
  for (uint32_t i = 0; i < s->length;) {
    n++;
    do {
      i++;
    } while (i < s->length && isContinuation(b[i]));
  }
  return doneNum(args, n);
}

Outcome toString(WrenVM*, Value* args) { return Outcome::Done; }

// The bytes of s from `from` up to `to`.
std::string_view bytesBetween(const String* s, uint32_t from, uint32_t to) {
  return std::string_view(s->bytes() + from, to - from);
}

Outcome split(WrenVM* vm, Value* args) {
  if (!isKind(args[1], Kind::String) || as<String>(args[1])->length == 0) {
    return failText(vm, "Delimiter must be a non-empty string.");
  }
  String* s = self(args);
  String* delimiter = as<String>(args[1]);
  List* parts = newList(vm, 0);
  TempRoot keep(vm, parts);
  uint32_t last = 0;
  int64_t at;
  while (last < s->length && (at = find(s, delimiter, last)) >= 0) {
    listAppend(vm, parts, stringValue(vm, bytesBetween(s, last, static_cast<uint32_t>(at))));
    last = static_cast<uint32_t>(at) + delimiter->length;
  }
  listAppend(vm, parts, stringValue(vm, bytesBetween(s, last, s->length)));
  return done(args, objectValue(parts));
}

Outcome replace(WrenVM* vm, Value* args) {
  if (!isKind(args[1], Kind::String) || as<String>(args[1])->length == 0) {
    return failText(vm, "From must be a non-empty string.");
  }
  if (!isKind(args[2], Kind::String)) return failText(vm, "To must be a string.");
  String* s = self(args);
  String* from = as<String>(args[1]);
  std::string_view to = view(as<String>(args[2]));
  std::string out;
  uint32_t last = 0;
  int64_t at;
  while (last < s->length && (at = find(s, from, last)) >= 0) {
    out += bytesBetween(s, last, static_cast<uint32_t>(at));
    out += to;
    last = static_cast<uint32_t>(at) + from->length;
    if (out.size() > kMaxStringLength) return failText(vm, "String is too long.");
  }
  out += bytesBetween(s, last, s->length);
  return done(args, stringValue(vm, out));
}

// A malformed byte stands for a number of its own in trim, which matches only the same byte
// among the characters to trim: negative, never a code point of its value.
int malformedByte(unsigned char byte) { return -1 - byte; }

// The code point that starts at p (or a malformed byte's stand-in) and its length in bytes,
// at least 1.
int unitAt(const unsigned char* p, uint32_t left, uint32_t* width) {
  int cp = decodeAt(p, left, width);
  if (cp >= 0) return cp;
  *width = 1;
  return malformedByte(p[0]);
}

// Whether a code point is one to trim: among those of `chars`, or space, tab, return and
// newline by default.
bool trimmable(const String* chars, int cp) {
  if (chars == nullptr) return cp == ' ' || cp == '\t' || cp == '\r' || cp == '\n';
  const unsigned char* b = bytesOf(chars);
  for (uint32_t i = 0, width = 1; i < chars->length; i += width) {
    if (unitAt(b + i, chars->length - i, &width) == cp) return true;
  }
  return false;
}

Outcome trim(WrenVM* vm, Value* args, bool atStart, bool atEnd, bool hasChars) {
  const String* chars = nullptr;
  if (hasChars) {
    if (!checkString(vm, args[1], "Characters")) return Outcome::Error;
    chars = as<String>(args[1]);
  }
  String* s = self(args);
  const unsigned char* b = bytesOf(s);
  uint32_t from = 0;
  uint32_t to = s->length;
  if (atStart) {
    uint32_t width = 1;
    while (from < to && trimmable(chars, unitAt(b + from, to - from, &width))) from += width;
  }
  if (atEnd) {
    while (to > from) {
      // The code point that ends at `to`, else the last byte alone.
      uint32_t i = unitStart(b, from, to, to - 1);
      uint32_t width = 1;
      if (!trimmable(chars, unitAt(b + i, to - i, &width))) break;
      to = i;
    }
  }
  return done(args, stringValue(vm, bytesBetween(s, from, to)));
}

Outcome trimBoth(WrenVM* vm, Value* args) { return trim(vm, args, true, true, false); }
Outcome trimBothChars(WrenVM* vm, Value* args) { return trim(vm, args, true, true, true); }
Outcome trimStart(WrenVM* vm, Value* args) { return trim(vm, args, true, false, false); }
Outcome trimStartChars(WrenVM* vm, Value* args) { return trim(vm, args, true, false, true); }
Outcome trimEnd(WrenVM* vm, Value* args) { return trim(vm, args, false, true, false); }
Outcome trimEndChars(WrenVM* vm, Value* args) { return trim(vm, args, false, true, true); }

// The host's prefix operator "$".
Outcome dollar(WrenVM* vm, Value* args) {
  if (vm->config.dollarOperatorFn == nullptr) return doneNull(args);
  Fiber* savedFiber = vm->apiFiber;
  Value* savedSlots = vm->apiSlots;
  int savedCount = vm->apiSlotCount;
  bool savedInForeign = vm->inForeignCall;
  vm->apiFiber = vm->fiber;
  vm->apiSlots = args;
  vm->apiSlotCount = 1;
  vm->inForeignCall = true;
  bool ok = vm->config.dollarOperatorFn(vm);
  vm->apiFiber = savedFiber;
  vm->apiSlots = savedSlots;
  vm->apiSlotCount = savedCount;
  vm->inForeignCall = savedInForeign;
  // The result is in slot 0 (the interpreter finds it again if the host grew the stack).
  if (ok) return Outcome::Done;
  if (vm->fiber->error.isNull()) return failText(vm, "The $ operator failed.");
  return Outcome::Error;
}

}  // namespace

void bindStringNatives(WrenVM* vm) {
  Class* s = vm->stringClass;
  bindNative(vm, s->cls, "fromCodePoint(_)", fromCodePoint);
  bindNative(vm, s->cls, "fromByte(_)", fromByte);
  bindNative(vm, s, "+(_)", plus);
  bindNative(vm, s, "*(_)", times);
  bindNative(vm, s, "==(_)", equals);
  bindNative(vm, s, "!=(_)", notEquals);
  bindNative(vm, s, "[_]", subscript);
  bindNative(vm, s, "contains(_)", contains);
  bindNative(vm, s, "startsWith(_)", startsWith);
  bindNative(vm, s, "endsWith(_)", endsWith);
  bindNative(vm, s, "indexOf(_)", indexOf);
  bindNative(vm, s, "indexOf(_,_)", indexOfFrom);
  bindNative(vm, s, "iterate(_)", iterate);
  bindNative(vm, s, "iteratorValue(_)", iteratorValue);
  bindNative(vm, s, "count", count);
  bindNative(vm, s, "toString", toString);
  bindNative(vm, s, "split(_)", split);
  bindNative(vm, s, "replace(_,_)", replace);
  bindNative(vm, s, "trim()", trimBoth);
  bindNative(vm, s, "trim(_)", trimBothChars);
  bindNative(vm, s, "trimStart()", trimStart);
  bindNative(vm, s, "trimStart(_)", trimStartChars);
  bindNative(vm, s, "trimEnd()", trimEnd);
  bindNative(vm, s, "trimEnd(_)", trimEndChars);
  bindNative(vm, s, "$", dollar);

  Class* bytes = coreClass(vm, "StringByteSequence");
  bindNative(vm, bytes, "[_]", onViewed<byteAt>);
  bindNative(vm, bytes, "iterate(_)", onViewed<iterateByte>);
  bindNative(vm, bytes, "iteratorValue(_)", onViewed<byteAt>);
  bindNative(vm, bytes, "count", onViewed<byteCount>);
  Class* codePoints = coreClass(vm, "StringCodePointSequence");
  bindNative(vm, codePoints, "[_]", onViewed<codePointAt>);
  bindNative(vm, codePoints, "iterate(_)", onViewed<iterate>);
  bindNative(vm, codePoints, "iteratorValue(_)", onViewed<codePointAt>);
  bindNative(vm, codePoints, "count", onViewed<count>);
}

}  // namespace wren::core
