/*
 * Turns a console into a golden text: gridText's characters, then one line per row in which each
 * cell's colour byte is two lowercase hex digits, so colour 0x4b reads "4b". matchesGridGolden
 * compares such a dump byte for byte with a stored file, and writes the reference when the file is
 * missing.
 */
#include "tests/velmor/os/griddump.h"

#include <fstream>
#include <sstream>

#include "tests/consolix/testutil.h"

namespace velmor::testutil {

std::string gridDump(const consolix::CSX_Console& console) {
    std::string s = consolix::testutil::gridText(console);
    static constexpr char kHex[] = "0123456789abcdef";
    for (int y = 0; y < console.rows(); ++y) {
        for (int x = 0; x < console.columns(); ++x) {
            const uint8_t c = console.cell(x, y).colour;
            s += kHex[c >> 4];
            s += kHex[c & 15];
        }
        s += '\n';
    }
    return s;
}

bool matchesGridGolden(const std::string& directory, const std::string& name, const std::string& dump,
                       std::string* message) {
    const std::string path = directory + "/" + name + ".txt";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::ofstream(path, std::ios::binary) << dump;
        *message = "no reference " + path + ": written, look at it";
        return false;
    }
    std::stringstream expected;
    expected << in.rdbuf();
    if (expected.str() == dump) return true;
    // This copy goes to the working directory, apart from the reference, which stays as it was.
    std::ofstream(name + ".actual.txt", std::ios::binary) << dump;
    *message = "differs from " + path + "; got:\n" + dump;
    return false;
}

} // namespace velmor::testutil
