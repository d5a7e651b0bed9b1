#include "tools/host/temporaryfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string_view>

#include "tools/host/stopsignals.h"

namespace host {
namespace {

constexpr char kMark[] = ".corvane-";
constexpr size_t kRandomLetters = 6; // mkostemp's XXXXXX
// What a name may take when the file system does not say.
constexpr long kUsualNameMax = 255;

uint32_t fnv1a(const std::string& text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

long nameMax(const std::string& folder) {
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? limit : kUsualNameMax;
}

// Whether `name` is `prefix` and mkostemp's random letters.
bool ofPattern(std::string_view name, const std::string& prefix) {
    if (name.size() != prefix.size() + kRandomLetters || name.substr(0, prefix.size()) != prefix) return false;
    for (char c : name.substr(prefix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// Removes `name` in the open folder when it is a stale temporary file of this user: a regular
// file, unchanged for long enough, that nobody holds locked.
void removeIfStale(int folder, const char* name) {
    struct stat st {};
    if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        std::time(nullptr) - st.st_mtime < kStaleTemporarySeconds)
        return;
    const int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat opened {};
    // The same file as the one looked at, and no run holding it.
    if (fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino &&
        flock(fd, LOCK_EX | LOCK_NB) == 0)
        unlinkat(folder, name, 0);
    close(fd);
}

void removeStaleTemporaries(const std::string& folder, const std::string& prefix) {
    struct Closer {
        void operator()(DIR* d) const { closedir(d); }
    };
    const std::unique_ptr<DIR, Closer> dir(opendir(folder.c_str()));
    if (dir == nullptr) return;
    while (const dirent* entry = readdir(dir.get()))
        if (ofPattern(entry->d_name, prefix)) removeIfStale(dirfd(dir.get()), entry->d_name);
}

} // namespace

std::string temporaryPrefix(const std::string& folder, const std::string& target) {
    const size_t fixed = 1 + (sizeof kMark - 1) + kRandomLetters;
    const size_t limit = size_t(nameMax(folder));
    if (target.size() + fixed <= limit) return "." + target + kMark;
    char hash[10];
    std::snprintf(hash, sizeof hash, "~%08x", unsigned(fnv1a(target)));
    size_t keep = limit > fixed + 9 ? limit - fixed - 9 : 0;
    while (keep > 0 && (static_cast<unsigned char>(target[keep]) & 0xC0) == 0x80) --keep; // not inside a character
    return "." + target.substr(0, keep) + hash + kMark;
}

int createTemporaryFile(const std::string& folder, const std::string& target, std::string& path, int& slot) {
    const std::string prefix = temporaryPrefix(folder, target);
    removeStaleTemporaries(folder, prefix);
    path = folder + "/" + prefix + std::string(kRandomLetters, 'X');
    // A stop between creating the file and listing it would leave the file behind.
    StopHold hold;
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    flock(fd, LOCK_EX | LOCK_NB); // without locks (some network file systems) nobody takes it for stale
    slot = listTemporaryFile(path);
    return fd;
}

} // namespace host
