#include "tools/host/linkcatcher.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace host {
namespace {

// The catching file's descriptor (-1 when none could be made: links are then dropped), or
// kNotCatching. Read by a forked child, so only an atomic int.
constexpr int kNotCatching = -2;
std::atomic<int> catching{kNotCatching};

} // namespace

LinkCatcher::LinkCatcher() {
    fd_ = memfd_create("corvane-host-links", MFD_CLOEXEC);
    catching.store(fd_);
}

LinkCatcher::~LinkCatcher() {
    catching.store(kNotCatching);
    if (fd_ >= 0) close(fd_);
}

std::vector<std::string> LinkCatcher::take() {
    std::vector<std::string> links;
    if (fd_ < 0) return links;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = pread(fd_, buffer, sizeof buffer, off_t(read_))) > 0; read_ += n)
        text.append(buffer, size_t(n));
    // Each link ends with a zero byte, which no argument can hold.
    for (size_t at = 0, end; (end = text.find('\0', at)) != std::string::npos; at = end + 1)
        links.push_back(text.substr(at, end - at));
    return links;
}

// Runs in the plug-in's grandchild process, between fork and exec: only calls that are safe
// there (write, _exit).
int execInPlaceOfBrowser(const char* file, char* const argv[]) {
    const int fd = catching.load();
    if (fd == kNotCatching) return execvpe(file, argv, environ);
    const char* link = argv[0] != nullptr && argv[1] != nullptr ? argv[1] : "";
    size_t left = std::strlen(link) + 1;
    while (fd >= 0 && left > 0) {
        const ssize_t n = write(fd, link, left);
        if (n <= 0) break;
        link += n;
        left -= size_t(n);
    }
    _exit(0);
}

} // namespace host
