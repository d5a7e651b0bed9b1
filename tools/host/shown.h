#pragma once
// Text from outside (a value, a word of a script, a path) as an error line shows it: one line
// whatever the text holds, and short whatever its length. A token longer than about 80 bytes
// shows its start and its end around "..." (a 5 MB word once made a 5 MB line); control
// characters show as '?'. Paths are shown whole while they could still name a file: within the
// system's path limit, no name in them longer than a name may be.

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>

namespace host {

constexpr size_t kShownHead = 48, kShownTail = 29; // with "...", 80 bytes

namespace detail {
inline std::string printable(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}
inline bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
} // namespace detail

// `text`, or its start and end when longer than 80 bytes, cut between characters.
inline std::string shown(std::string_view text) {
    if (text.size() <= kShownHead + 3 + kShownTail) return detail::printable(text);
    size_t head = kShownHead, tail = text.size() - kShownTail;
    while (head > 0 && detail::continuation(text[head])) --head;
    while (tail < text.size() && detail::continuation(text[tail])) ++tail;
    return detail::printable(text.substr(0, head)) + "..." + detail::printable(text.substr(tail));
}

// `text` in single quotes, shortened as by `shown`.
inline std::string quoted(std::string_view text) { return "'" + shown(text) + "'"; }

// A path whole while it could name a file, else shortened as by `shown`.
inline std::string shownPath(std::string_view path) {
    bool couldBeAFile = path.size() < PATH_MAX;
    for (size_t from = 0; couldBeAFile && from < path.size();) {
        const size_t slash = std::min(path.find('/', from), path.size());
        couldBeAFile = slash - from <= NAME_MAX;
        from = slash + 1;
    }
    return couldBeAFile ? detail::printable(path) : shown(path);
}

} // namespace host
