// consolix_make_assets: writes one of the console's compiled-in data files.
//   consolix_make_assets font SOURCE.psf[.gz] OUT   the 8 x 8 glyph table
//   consolix_make_assets noise OUT                  the 16 x 16 noise table
//   consolix_make_assets boot OUT                   the boot picture (gzip-compressed .xp)
//   consolix_make_assets menu OUT                   the menu picture
// Glyphs that the source font lacks are listed on standard output.

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <exception>
#include <fstream>
#include <string>

#include "tools/assets/console_pictures.h"

namespace {

void write(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temp = path + ".tmp";
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + temp);
    if (std::rename(temp.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot replace " + path);
}

} // namespace

int main(int argc, char** argv) {
    using namespace consolix::assets;
    try {
        const std::string what = argc > 1 ? argv[1] : "";
        if (what == "font" && argc == 4) {
            std::vector<uint32_t> undefined;
            write(argv[3], makeFontTable(argv[2], undefined));
            std::printf("consolix font: %zu code points without a glyph in the source show NOT_DEF\n",
                        undefined.size());
            if (std::getenv("CONSOLIX_LIST_UNDEFINED"))
                for (uint32_t c : undefined) std::printf("  U+%04X\n", c);
        } else if (what == "noise" && argc == 3) {
            write(argv[2], makeNoiseTable());
        } else if (what == "boot" && argc == 3) {
            write(argv[2], gzipMember(encodeXP(makeBootPicture())));
        } else if (what == "menu" && argc == 3) {
            write(argv[2], gzipMember(encodeXP(makeMenuPicture())));
        } else {
            std::fprintf(stderr, "usage: consolix_make_assets font SOURCE OUT | noise OUT | boot OUT | menu OUT\n");
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "consolix_make_assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
