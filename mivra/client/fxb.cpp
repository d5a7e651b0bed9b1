// Reader of FXB preset banks (the published VST bank format), as the plug-in compiles its
// factory presets in. Big-endian, except the chunk size fields:
//
//   bank header  "CcnK", size (little-endian; a positive size is skipped), "FxBk", version
//                (skipped), plug-in code (must be the client's), plug-in version (skipped),
//                numPrograms (must be above 0), 128 reserved bytes
//   each program "CcnK", size (as above), "FxCk", version (must be 1), plug-in code (must be the
//                client's), plug-in version (skipped), numParams (must not be negative), name
//                (28 bytes, zero-terminated unless all 28 are used), numParams float32 values
//
// Values beyond the client's parameters are skipped; parameters beyond the program's values keep
// their defaults. A non-finite value keeps the default too, and values are clamped to [0, 1], so a
// bank can only ever hold in-range presets.

#include <cmath>
#include <cstring>

#include "mivra/client/client.h"
#include "mivra/client/preset.h"
#include "mivra/core/binrange.h"
#include "mivra/core/nogc.h"

namespace mivra {

namespace {

constexpr size_t kReservedBytes = 128;
constexpr size_t kNameBytes = 28;
constexpr int32_t kProgramVersion = 1;

// Reads a chunk header; the identifier must be "CcnK". A positive size is skipped.
const char* readChunkStart(ByteRange& input, bool* err) {
    uint32_t id, size;
    readRIFFChunkHeader(input, id, size, err);
    if (!*err && id != fourCC("CcnK")) return "chunk without CcnK";
    if (int32_t(size) > 0) skipBytes(input, size, err);
    return *err ? "cut inside a chunk header" : nullptr;
}

// Reads one program into `preset` (which holds the defaults). Returns null or the reason.
const char* readProgram(ByteRange& input, const Client& client, Preset& preset) {
    bool err = false;
    if (const char* reason = readChunkStart(input, &err)) return reason;
    const uint32_t magic = popUint32(input, Endian::big, &err);
    const int32_t version = popInt32(input, Endian::big, &err);
    const uint8_t* code = popBytes(input, 4, &err);
    skipBytes(input, 4, &err); // plug-in version
    const int32_t numParams = popInt32(input, Endian::big, &err);
    const uint8_t* name = popBytes(input, kNameBytes, &err);
    if (err) return "cut inside a program header";
    if (magic != fourCC("FxCk")) return "program is not FxCk";
    if (version != kProgramVersion) return "program version is not 1";
    if (std::memcmp(code, client.pluginInfo().pluginCode.chars, 4) != 0) return "program of another plug-in";
    if (numParams < 0) return "negative parameter count";

    size_t nameLength = 0;
    while (nameLength < kNameBytes && name[nameLength] != 0) ++nameLength;
    preset.setName(reinterpret_cast<const char*>(name), nameLength);

    Vec<float>& values = preset.normalizedValues();
    const size_t count = size_t(numParams);
    const size_t covered = count < values.length() ? count : values.length();
    for (size_t i = 0; i < covered; ++i) {
        float v = popFloat32(input, Endian::big, &err);
        if (std::isfinite(v)) values[i] = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
    }
    skipBytes(input, 4 * (count - covered), &err);
    return err ? "cut inside the values" : nullptr;
}

// Reads the bank header. Returns null or the reason; `count` is the number of programs to read.
const char* readBankHeader(ByteRange& input, const Client& client, int maxCount, int32_t& count) {
    bool err = false;
    if (const char* reason = readChunkStart(input, &err)) return reason;
    const uint32_t magic = popUint32(input, Endian::big, &err);
    skipBytes(input, 4, &err); // version
    const uint8_t* code = popBytes(input, 4, &err);
    skipBytes(input, 4, &err); // plug-in version
    const int32_t numPrograms = popInt32(input, Endian::big, &err);
    skipBytes(input, kReservedBytes, &err);
    if (err) return "cut inside the bank header";
    if (magic != fourCC("FxBk")) return "not a bank of programs (no FxBk)";
    if (std::memcmp(code, client.pluginInfo().pluginCode.chars, 4) != 0) return "bank of another plug-in";
    count = (maxCount != -1 && maxCount < numPrograms) ? maxCount : numPrograms;
    return count <= 0 ? "bank without programs" : nullptr;
}

} // namespace

Vec<Preset*> loadPresetsFromFXB(const Client& client, const uint8_t* bank, size_t length, int maxCount, bool* err,
                                const char** error) {
    ByteRange input{bank, length};
    Vec<Preset*> result;
    int32_t count = 0;
    const char* reason = readBankHeader(input, client, maxCount, count);
    for (int32_t i = 0; reason == nullptr && i < count; ++i) {
        Preset* preset = client.makeDefaultPreset();
        reason = readProgram(input, client, *preset);
        if (reason == nullptr) result.pushBack(preset);
        else destroyFree(preset);
    }
    if (reason != nullptr) destroyPresets(result);
    *err = reason != nullptr;
    if (error) *error = reason;
    return result;
}

} // namespace mivra
