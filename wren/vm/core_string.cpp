// Primitives of String: byte-indexed, UTF-8 aware.
#include "wren/vm/core.h"

namespace wren {

namespace {

// Strings made by repetition stay below 256 MiB: a larger one is a script error, not an
// exhausted host.
constexpr double kMaxStringLength = 1 << 28;

// The receiver of every String primitive is in args[0].
ObjString* str(Value* args) { return asString(args[0]); }

// Only space, tab, carriage return and line feed count; vertical tab and form feed do not.
bool isTrimSpace(int cp) { return cp == ' ' || cp == '\t' || cp == '\r' || cp == '\n'; }

// Code points of chars, or the default whitespace when chars is null.
bool inTrimSet(ObjString* chars, int cp) {
  // A null set, passed when trim is called without an argument, falls back to the default
  // whitespace.
  if (chars == nullptr) return isTrimSpace(cp);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(chars->value);
  for (uint32_t i = 0; i < chars->length;) {
    int c = utf8Decode(bytes + i, chars->length - i);
    // An undecodable byte is taken alone as its raw value, so a stray 0xff in chars matches a
    // stray 0xff in the string.
    uint32_t n = c == -1 ? 1 : utf8EncodeNumBytes(c);
    if (c == -1) c = bytes[i];
    if (c == cp) return true;
    i += n;
  }
  return false;
}

// Narrows the byte bounds [from, to) from the front, the back or both, then copies that span into
// a new string. The start pass runs first, so the end pass never steps below from. If everything
// is trimmed, the result is empty.
bool trim(WrenVM* vm, Value* args, bool start, bool end, bool hasChars) {
  ObjString* chars = nullptr;
  if (hasChars) {
    if (!validateString(vm, args[1], "Characters")) return false;
    chars = asString(args[1]);
  }
  ObjString* s = str(args);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(s->value);
  uint32_t from = 0;
  uint32_t to = s->length;
  if (start) {
    while (from < to) {
      int cp = utf8Decode(bytes + from, to - from);
      uint32_t n = cp == -1 ? 1 : utf8EncodeNumBytes(cp);
      // Same rule as inTrimSet: an invalid byte advances by one and is compared as its raw value.
      if (cp == -1) cp = bytes[from];
      if (!inTrimSet(chars, cp)) break;
      from += n;
    }
  }
  if (end) {
    while (to > from) {
      // Step back to the start of the last sequence.
      uint32_t i = to - 1;
      while (i > from && (bytes[i] & 0xc0) == 0x80) i--;
      int cp = utf8Decode(bytes + i, to - i);
      // The backward step may land on a lead byte whose sequence does not end exactly at to; in
      // that case only the last byte is taken. For the bytes 61 80, the step goes back to index 0
      // and decodes 'a' as one byte rather than two, so 0x80 at index 1 is taken instead.
      if (cp == -1 || static_cast<uint32_t>(utf8EncodeNumBytes(cp)) != to - i) {
        i = to - 1;
        cp = bytes[i];
      }
      if (!inTrimSet(chars, cp)) break;
      to = i;
    }
  }
  RETURN_VAL(newStringLength(vm, s->value + from, to - from));
}

}  // namespace

// Accepts integers 0 through 0x10ffff. The range checks run before the cast, so the value always
// fits in an int.
DEF_PRIMITIVE(string_fromCodePoint) {
  if (!validateInt(vm, args[1], "Code point")) return false;
  double cp = asNum(args[1]);
  if (cp < 0) RETURN_ERROR("Code point cannot be negative.");
  if (cp > 0x10ffff) RETURN_ERROR("Code point cannot be greater than 0x10ffff.");
  RETURN_VAL(stringFromCodePoint(vm, static_cast<int>(cp)));
}
// The result holds one raw byte, which for 0x80 through 0xff is not valid UTF-8 on its own.
DEF_PRIMITIVE(string_fromByte) {
  if (!validateInt(vm, args[1], "Byte")) return false;
  double byte = asNum(args[1]);
  if (byte < 0) RETURN_ERROR("Byte cannot be negative.");
  if (byte > 0xff) RETURN_ERROR("Byte cannot be greater than 0xff.");
  RETURN_VAL(stringFromByte(vm, static_cast<uint8_t>(byte)));
}
DEF_PRIMITIVE(string_plus) {
  if (!validateString(vm, args[1], "Right operand")) return false;
  ObjString* a = str(args);
  ObjString* b = asString(args[1]);
  // One length is widened to size_t before adding, so the sum of two lengths cannot wrap.
  ObjString* result = allocateString(vm, static_cast<size_t>(a->length) + b->length);
  std::memcpy(result->value, a->value, a->length);
  std::memcpy(result->value + a->length, b->value, b->length);
  // Hashing comes after both copies, once the final bytes are in place.
  hashString(result);
  RETURN_VAL(objVal(result));
}
DEF_PRIMITIVE(string_multiply) {
  // Fails for a non-number, a fraction or a negative count. NaN also fails, because trunc(NaN) !=
  // NaN.
  if (!isNum(args[1]) || std::trunc(asNum(args[1])) != asNum(args[1]) || asNum(args[1]) < 0) {
    RETURN_ERROR("Count must be a non-negative integer.");
  }
  ObjString* s = str(args);
  double count = asNum(args[1]);
  // The product is formed in double, so it cannot overflow: "ab" * 200000000 is 4e8, above 2^28 =
  // 268435456, and is rejected before any allocation.
  if (count * s->length > static_cast<double>(kMaxStringLength)) RETURN_ERROR("String is too long.");
  size_t n = static_cast<size_t>(count);
  ObjString* result = allocateString(vm, n * s->length);
  for (size_t i = 0; i < n; i++) std::memcpy(result->value + i * s->length, s->value, s->length);
  hashString(result);
  RETURN_VAL(objVal(result));
}
DEF_PRIMITIVE(string_subscript) {
  ObjString* s = str(args);
  // A number subscript is a byte offset, and the code point starting there is returned.
  // validateIndex returns UINT32_MAX on failure, and the primitive then returns false.
  if (isNum(args[1])) {
    uint32_t index = validateIndex(vm, args[1], s->length, "Subscript");
    if (index == UINT32_MAX) return false;
    RETURN_VAL(stringCodePointAt(vm, s, index));
  }
  if (!isRange(args[1])) RETURN_ERROR("Subscript must be a number or a range.");
  int step;
  uint32_t count = s->length;
  // A range is resolved against the byte length; UINT32_MAX again means the range was rejected.
  uint32_t start = calculateRange(vm, asRange(args[1]), &count, &step);
  if (start == UINT32_MAX) return false;
  RETURN_VAL(newStringFromRange(vm, s, static_cast<int>(start), count, step));
}
DEF_PRIMITIVE(string_byteAt) {
  ObjString* s = str(args);
  uint32_t index = validateIndex(vm, args[1], s->length, "Index");
  if (index == UINT32_MAX) return false;
  // The uint8_t cast gives 0 to 255 even where char is signed; otherwise 0xe2 would read as -30.
  RETURN_NUM(static_cast<uint8_t>(s->value[index]));
}
DEF_PRIMITIVE(string_byteCount) { RETURN_NUM(str(args)->length); }
DEF_PRIMITIVE(string_codePointAt) {
  ObjString* s = str(args);
  uint32_t index = validateIndex(vm, args[1], s->length, "Index");
  if (index == UINT32_MAX) return false;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(s->value);
  // The decoder's result is returned as is, including -1 for an invalid sequence.
  RETURN_NUM(utf8Decode(bytes + index, s->length - index));
}
DEF_PRIMITIVE(string_contains) {
  if (!validateString(vm, args[1], "Argument")) return false;
  RETURN_BOOL(stringFind(str(args), asString(args[1]), 0) != UINT32_MAX);
}
DEF_PRIMITIVE(string_endsWith) {
  if (!validateString(vm, args[1], "Argument")) return false;
  ObjString* s = str(args);
  ObjString* suffix = asString(args[1]);
  // The length check keeps the comparison start inside the string. An empty suffix compares zero
  // bytes and so matches.
  if (suffix->length > s->length) RETURN_BOOL(false);
  RETURN_BOOL(std::memcmp(s->value + s->length - suffix->length, suffix->value, suffix->length) == 0);
}
DEF_PRIMITIVE(string_startsWith) {
  if (!validateString(vm, args[1], "Argument")) return false;
  ObjString* s = str(args);
  ObjString* prefix = asString(args[1]);
  if (prefix->length > s->length) RETURN_BOOL(false);
  RETURN_BOOL(std::memcmp(s->value, prefix->value, prefix->length) == 0);
}
DEF_PRIMITIVE(string_indexOf1) {
  if (!validateString(vm, args[1], "Argument")) return false;
  uint32_t index = stringFind(str(args), asString(args[1]), 0);
  // Returns the byte offset of the first match, or -1 when stringFind reports UINT32_MAX.
  RETURN_NUM(index == UINT32_MAX ? -1 : static_cast<double>(index));
}
DEF_PRIMITIVE(string_indexOf2) {
  if (!validateString(vm, args[1], "Argument")) return false;
  ObjString* s = str(args);
  uint32_t start = validateIndex(vm, args[2], s->length, "Start");
  if (start == UINT32_MAX) return false;
  uint32_t index = stringFind(s, asString(args[1]), start);
  RETURN_NUM(index == UINT32_MAX ? -1 : static_cast<double>(index));
}
// The iterator is a byte offset. Each step moves past the continuation bytes (10xxxxxx) of the
// current sequence to the next lead byte. For the bytes c3 a9 21, offset 0 steps to 2, and 2 steps
// to 3, which is past the end, giving false.
DEF_PRIMITIVE(string_iterate) {
  ObjString* s = str(args);
  if (isNull(args[1])) {
    if (s->length == 0) RETURN_BOOL(false);
    RETURN_NUM(0);
  }
  if (!validateInt(vm, args[1], "Iterator")) return false;
  double value = asNum(args[1]);
  // A negative iterator ends iteration instead of failing.
  if (value < 0) RETURN_BOOL(false);
  uint32_t index = static_cast<uint32_t>(value);
  // Step over the continuation bytes of the current sequence.
  do {
    index++;
    if (index >= s->length) RETURN_BOOL(false);
  } while ((s->value[index] & 0xc0) == 0x80);
  RETURN_NUM(index);
}
DEF_PRIMITIVE(string_iterateByte) {
  ObjString* s = str(args);
  if (isNull(args[1])) {
    if (s->length == 0) RETURN_BOOL(false);
    RETURN_NUM(0);
  }
  if (!validateInt(vm, args[1], "Iterator")) return false;
  double value = asNum(args[1]);
  if (value < 0) RETURN_BOOL(false);
  // Unlike iterate, every byte is a position: for a three-byte string the iterators run 0, 1, 2
  // and then false.
  if (value + 1 >= s->length) RETURN_BOOL(false);
  RETURN_NUM(value + 1);
}
DEF_PRIMITIVE(string_iteratorValue) {
  ObjString* s = str(args);
  uint32_t index = validateIndex(vm, args[1], s->length, "Iterator");
  if (index == UINT32_MAX) return false;
  RETURN_VAL(stringCodePointAt(vm, s, index));
}
// Counts code points by counting position 0 and each later byte that is not a continuation byte,
// so the two bytes of é count once.
DEF_PRIMITIVE(string_count) {
  ObjString* s = str(args);
  double count = 0;
  for (uint32_t i = 0; i < s->length;) {
    count++;
    do {
      i++;
    } while (i < s->length && (s->value[i] & 0xc0) == 0x80);
  }
  RETURN_NUM(count);
}
// Returns the receiver itself rather than a copy.
DEF_PRIMITIVE(string_toString) { RETURN_VAL(args[0]); }
// The three flags mean: trim the start, trim the end, and take the set of characters from the
// argument.
DEF_PRIMITIVE(string_trim) { return trim(vm, args, true, true, false); }
DEF_PRIMITIVE(string_trimChars) { return trim(vm, args, true, true, true); }
DEF_PRIMITIVE(string_trimStart) { return trim(vm, args, true, false, false); }
DEF_PRIMITIVE(string_trimStartChars) { return trim(vm, args, true, false, true); }
DEF_PRIMITIVE(string_trimEnd) { return trim(vm, args, false, true, false); }
DEF_PRIMITIVE(string_trimEndChars) { return trim(vm, args, false, true, true); }

// String "$": hands the receiver to the host's hook; slot 0 carries the result.
static void stringDollar(WrenVM* vm) {
  // Without a host hook, the result in slot 0 is null.
  if (vm->config.dollarOperatorFn == nullptr) {
    vm->apiStack[0] = kNullVal;
    return;
  }
  // A false return becomes a generic error only if the hook has not set an error of its own, so a
  // more specific message is kept.
  if (!vm->config.dollarOperatorFn(vm) && !hasError(vm->fiber)) {
    setError(vm, "The $ operator failed.");
  }
}

// Statics go on the metaclass and instance methods on String. The underscore-suffixed methods back
// the byte and code point sequences defined in the core module's Wren source. "$" alone is bound
// as a foreign method, which works through the API slots instead of args.
void initializeStringCore(WrenVM* vm) {
  ObjClass* s = vm->stringClass;
  ObjClass* meta = s->obj.classObj;
  bindPrimitive(vm, meta, "fromCodePoint(_)", prim_string_fromCodePoint);
  bindPrimitive(vm, meta, "fromByte(_)", prim_string_fromByte);
  bindPrimitive(vm, s, "+(_)", prim_string_plus);
  bindPrimitive(vm, s, "*(_)", prim_string_multiply);
  bindPrimitive(vm, s, "[_]", prim_string_subscript);
  bindPrimitive(vm, s, "byteAt_(_)", prim_string_byteAt);
  bindPrimitive(vm, s, "byteCount_", prim_string_byteCount);
  bindPrimitive(vm, s, "codePointAt_(_)", prim_string_codePointAt);
  bindPrimitive(vm, s, "contains(_)", prim_string_contains);
  bindPrimitive(vm, s, "endsWith(_)", prim_string_endsWith);
  bindPrimitive(vm, s, "startsWith(_)", prim_string_startsWith);
  bindPrimitive(vm, s, "indexOf(_)", prim_string_indexOf1);
  bindPrimitive(vm, s, "indexOf(_,_)", prim_string_indexOf2);
  bindPrimitive(vm, s, "iterate(_)", prim_string_iterate);
  bindPrimitive(vm, s, "iterateByte_(_)", prim_string_iterateByte);
  bindPrimitive(vm, s, "iteratorValue(_)", prim_string_iteratorValue);
  bindPrimitive(vm, s, "count", prim_string_count);
  bindPrimitive(vm, s, "toString", prim_string_toString);
  bindPrimitive(vm, s, "trim()", prim_string_trim);
  bindPrimitive(vm, s, "trim(_)", prim_string_trimChars);
  bindPrimitive(vm, s, "trimStart()", prim_string_trimStart);
  bindPrimitive(vm, s, "trimStart(_)", prim_string_trimStartChars);
  bindPrimitive(vm, s, "trimEnd()", prim_string_trimEnd);
  bindPrimitive(vm, s, "trimEnd(_)", prim_string_trimEndChars);
  bindForeignPrimitive(vm, s, "$", stringDollar);
}

}  // namespace wren
