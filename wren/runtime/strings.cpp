/*
 * Builds strings as one block with the bytes after the header, hashes them lazily into the cached
 * hash field, compares them, and formats numbers as text.
 */
#include "wren/runtime/strings.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "wren/runtime/heap.h"

namespace wren {

String* newUninitString(WrenVM* vm, size_t length) {
  // One byte past the length holds the trailing zero, so bytes() can also be read as a C string.
  auto* s = newObject<String>(vm, Kind::String, vm->stringClass, length + 1);
  s->length = static_cast<uint32_t>(length);
  s->hash = 0;
  s->bytes()[length] = '\0';
  return s;
}

String* newString(WrenVM* vm, std::string_view bytes) {
  String* s = newUninitString(vm, bytes.size());
  if (!bytes.empty()) std::memcpy(s->bytes(), bytes.data(), bytes.size());
  return s;
}

// Eight bytes at a time through a multiply-and-fold mix; 0 is kept for "not computed".
uint32_t stringHash(String* s) {
  if (s->hash != 0) return s->hash;
  const auto* p = reinterpret_cast<const unsigned char*>(s->bytes());
  size_t n = s->length;
  uint64_t h = 0x243F6A8885A308D3ull ^ (n * 0x9E3779B97F4A7C15ull);
  while (n >= 8) {
    uint64_t chunk;
    std::memcpy(&chunk, p, 8);
    h = (h ^ chunk) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
    p += 8;
    n -= 8;
  }
  uint64_t tail = 0;
  // The last n < 8 bytes are packed low byte first, so a 3-byte tail fills only the low 24 bits.
  for (size_t i = 0; i < n; i++) tail |= static_cast<uint64_t>(p[i]) << (8 * i);
  h = (h ^ tail) * 0x94D049BB133111EBull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  auto result = static_cast<uint32_t>(h);
  s->hash = result != 0 ? result : 1;
  return s->hash;
}

bool stringsEqual(String* a, String* b) {
  if (a == b) return true;
  if (a->length != b->length) return false;
  // Hashes are compared only when both are already cached; this function never computes one.
  if (a->hash != 0 && b->hash != 0 && a->hash != b->hash) return false;
  return std::memcmp(a->bytes(), b->bytes(), a->length) == 0;
}

std::string numberText(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d > 0 ? "infinity" : "-infinity";
  char buffer[32];
  // %.14g gives 14 significant digits and drops trailing zeros: 0.1 + 0.2 prints 0.3 and 1e20
  // prints 1e+20.
  std::snprintf(buffer, sizeof buffer, "%.14g", d);
  return buffer;
}

Value numberString(WrenVM* vm, double d) { return stringValue(vm, numberText(d)); }

}  // namespace wren
