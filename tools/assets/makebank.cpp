// Writes the factory preset bank that the plug-in compiles in: an FXB bank (the published VST
// bank format, big-endian, every chunk size field 0) of 16 programs, of which the plug-in loads
// the first 11.
//
//   bank     "CcnK", size 0, "FxBk", version 1, plug-in code "@s62", plug-in version 1,
//            number of programs, 128 zero bytes
//   program  "CcnK", size 0, "FxCk", version 1, plug-in code "@s62", plug-in version 1,
//            number of values (25 or 26), name (28 bytes, zero-padded), the normalised values of
//            parameters 0, 1, 2, ... as float32
//
// A program of 25 values leaves "Robot" and "Engine" at their defaults. The last five programs
// are never loaded; they hold the defaults.
//
// Usage: corvane_make_bank OUT.fxb

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

struct Program {
    const char* name;
    std::vector<float> values;
};

// Every parameter at its default (the "Default" program).
const std::vector<float> kDefaults = {1, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0.6666667f,
                                      0.6666667f, 0.6666667f, 0.33333334f, 0.6666667f, 0, 0.5f, 0.5050488f, 0,
                                      0.5f, 0, 1, 0, 1};

std::vector<float> defaults(size_t count) { return {kDefaults.begin(), kDefaults.begin() + count}; }

const std::vector<Program>& programs() {
    static const std::vector<Program> kPrograms = {
        {"Default", defaults(25)},
        {"Approaching",
         {1, 0.50487417f, 0.5f, 0.5f, 0.5f, 0.25f, 0, 0, 0.44414893f, 0.59856933f, 0, 0, 1, 0.34408602f, 0.76344085f,
          0.6666667f, 0.19174041f, 0.6666667f, 1, 0.6440678f, 1, 0, 0.7000002f, 0.68333364f, 1}},
        {"Octaver Support",
         {1, 0.25f, 0.5f, 0.5f, 0.5f, 0.25f, 1, 0.5f, 0.5f, 0.50086206f, 0, 0, 1, 0.6666667f, 0.6666667f, 0.6666667f,
          0.33333334f, 0.6666667f, 0, 0.5f, 0.5050488f, 0, 0.5f, 0, 1}},
        {"Quint Support",
         {1, 0.35416666f, 0.5f, 0.5f, 0.5f, 0.25f, 1, 0.5f, 0.5f, 0.49913794f, 0, 0, 0, 0.6666667f, 0.6666667f,
          0.6666667f, 0.33333334f, 0.6666667f, 0, 0.5f, 0.5050488f, 0, 0.5f, 0, 0}},
        {"Quart Support",
         {1, 0.39583334f, 0.5f, 0.5f, 0.5f, 0.25f, 1, 0.5f, 0.5f, 0.50086206f, 0, 0, 1, 0.6666667f, 0.6666667f,
          0.6666667f, 0.33333334f, 0.6666667f, 0, 0.5f, 0.5050488f, 0, 0.5f, 0, 1, 0}},
        {"Broken Radio",
         {1, 0.5027425f, 0.66544133f, 0.54666674f, 0.5f, 0.25f, 1, 0.9963235f, 0.5f, 0.8612069f, 1, 1, 1,
          0.19354838f, 0.69306934f, 0.16129032f, 0.37758115f, 0.75384825f, 1, 0.37288135f, 0.06779659f, 1,
          0.34999993f, 1, 1}},
        {"Lunar Attraction",
         {1, 0.5f, 0.47180668f, 0.71938765f, 0.5f, 0.25f, 0.009090857f, 0, 0.5f, 0.7289912f, 1, 0, 1, 0.47524753f,
          0.73262006f, 0.6666667f, 0.32153392f, 0.70501477f, 1, 0.65870196f, 0.80129874f, 1, 0.21666667f, 1, 1}},
        {"Chorusey",
         {1, 0.5072738f, 0.7298334f, 0.42346966f, 0.5f, 0.25f, 0.49545497f, 1, 0.5f, 0.49521276f, 0, 0, 1,
          0.6627907f, 0.6666667f, 0.6666667f, 0.33333334f, 0.73748213f, 1, 0.35274035f, 0.27142859f, 1, 0.2604167f,
          0.4732136f, 1}},
        {"Upper Scale",
         {1, 0.75f, 0.5f, 0.5f, 0.5f, 0.25f, 0, 0, 0.5f, 0.23297875f, 0, 0, 1, 0.6666667f, 0.6666667f, 0.6666667f,
          0.33333334f, 0.6666667f, 0, 0.5f, 0.5050488f, 0, 0.5f, 0, 0}},
        {"Magical Effect",
         {1, 0.5620318f, 0.5209468f, 0.23469383f, 0.5f, 0.25f, 0, 0.5f, 0.45531914f, 1, 0, 0, 1, 0.4488449f,
          0.6666667f, 0.6666667f, 0.33333334f, 0.6666667f, 1, 0.4114097f, 0.73896104f, 1, 0.42083314f, 0, 1}},
        {"Endless Fall",
         {1, 0.4871443f, 0.61029243f, 0.5f, 0.5f, 0.25f, 0, 0.5f, 0.34310344f, 0.70181036f, 1, 1, 1, 0.9569892f,
          0.91935486f, 0.5645161f, 0.33333334f, 0.78466076f, 1, 0.45762712f, 0.88135594f, 1, 0.5f, 1, 1}},
        {"Cleanest Pitch", defaults(25)},
        {"Descent Game", defaults(25)},
        {"Bass Restore", defaults(25)},
        {"This Is Fine", defaults(26)},
        {"Vocal Tune", defaults(26)},
    };
    return kPrograms;
}

constexpr size_t kNameBytes = 28;
constexpr size_t kReservedBytes = 128;

void putU32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
}

void putTag(std::string& out, const char (&tag)[5]) { out.append(tag, 4); }

void putHeader(std::string& out, const char (&kind)[5]) {
    putTag(out, "CcnK");
    putU32(out, 0); // size: not filled in, as the bank has always been stored
    putTag(out, kind);
    putU32(out, 1); // format version
    putTag(out, "@s62");
    putU32(out, 1); // plug-in version
}

std::string makeBank() {
    std::string out;
    putHeader(out, "FxBk");
    putU32(out, uint32_t(programs().size()));
    out.append(kReservedBytes, '\0');
    for (const Program& p : programs()) {
        putHeader(out, "FxCk");
        putU32(out, uint32_t(p.values.size()));
        std::string name(p.name);
        name.resize(kNameBytes, '\0');
        out += name;
        for (float v : p.values) putU32(out, std::bit_cast<uint32_t>(v));
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvane_make_bank OUT.fxb\n");
        return 2;
    }
    const std::string bank = makeBank();
    FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "corvane_make_bank: cannot write %s\n", argv[1]);
        return 1;
    }
    bool ok = std::fwrite(bank.data(), 1, bank.size(), f) == bank.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "corvane_make_bank: writing %s failed\n", argv[1]);
        return 1;
    }
    return 0;
}
