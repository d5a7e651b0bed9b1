// corvane_make_art: makes the editor's pictures.
//
//   corvane_make_art OUTPUT_DIRECTORY FONT_DIRECTORY
//
// FONT_DIRECTORY holds DejaVu Sans, Sans Bold, Sans Condensed and Sans Condensed Bold. Each file
// is written whole, then renamed into place, so an interrupted run leaves no half file.

#include <cstdio>
#include <string>

#include "tools/assets/art/editorfiles.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: corvane_make_art OUTPUT_DIRECTORY FONT_DIRECTORY\n");
        return 2;
    }
    const std::string out = argv[1];
    for (const art::EditorFile& file : art::makeEditorFiles(argv[2])) {
        const std::string path = out + "/" + file.name, temporary = path + ".part";
        std::FILE* f = std::fopen(temporary.c_str(), "wb");
        const bool written = f != nullptr && std::fwrite(file.bytes.data(), 1, file.bytes.size(), f) == file.bytes.size();
        if (f != nullptr && std::fclose(f) != 0) return 1;
        if (!written || file.bytes.empty() || std::rename(temporary.c_str(), path.c_str()) != 0) {
            std::fprintf(stderr, "corvane_make_art: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
