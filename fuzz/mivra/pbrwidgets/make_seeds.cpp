// Writes the test knob strips (BADAMA16 as 10-bit QOIX and 16-bit PNG, the legacy 8-bit strip)
// into the directory given, as the knob picture fuzzer's starting corpus.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/mivra/pbrwidgets/knobstrips.h"

namespace {

void write(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::exit(1);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    namespace tu = mivra::testutil;
    write(dir + "/badama-8.qoix", tu::badamaQoix(8));
    write(dir + "/badama-6.png", tu::badamaPng16(6));
    write(dir + "/legacy-6.png", tu::legacyPng(6));
    return 0;
}
