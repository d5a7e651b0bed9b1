#include "tools/host/temporaryfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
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
constexpr size_t kRandomLetters = 6;
constexpr int kAttempts = 100; // names taken by chance before giving up
// What a name may take when the file system does not say.
constexpr long kUsualNameMax = 255;

uint32_t fnv1a(const std::string& text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

long nameMax(int folder) {
    const long limit = fpathconf(folder, _PC_NAME_MAX);
    return limit > 0 ? limit : kUsualNameMax;
}

// Whether `name` is `prefix` and the random letters.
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

void removeStaleTemporaries(int folder, const std::string& prefix) {
    struct Closer {
        void operator()(DIR* d) const { closedir(d); }
    };
    // A folder that may be written but not listed keeps its leftovers.
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::unique_ptr<DIR, Closer> dir(listing >= 0 ? fdopendir(listing) : nullptr);
    if (dir == nullptr) {
        if (listing >= 0) close(listing);
        return;
    }
    while (const dirent* entry = readdir(dir.get()))
        if (ofPattern(entry->d_name, prefix)) removeIfStale(dirfd(dir.get()), entry->d_name);
}

// Draws the name's last letters anew, in place; false when the system gives no random bytes.
bool drawLetters(std::string& name) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[kRandomLetters];
    if (name.size() < kRandomLetters || getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) return false;
    char* letters = name.data() + name.size() - kRandomLetters;
    for (size_t i = 0; i < kRandomLetters; ++i) letters[i] = kLetters[random[i] % (sizeof kLetters - 1)];
    return true;
}

} // namespace

std::string temporaryPrefix(int folder, const std::string& target) {
    const size_t fixed = 1 + (sizeof kMark - 1) + kRandomLetters;
    const size_t limit = size_t(nameMax(folder));
    if (target.size() + fixed <= limit) return "." + target + kMark;
    char hash[10];
    std::snprintf(hash, sizeof hash, "~%08x", unsigned(fnv1a(target)));
    size_t keep = limit > fixed + 9 ? limit - fixed - 9 : 0;
    while (keep > 0 && (static_cast<unsigned char>(target[keep]) & 0xC0) == 0x80) --keep; // not inside a character
    return "." + target.substr(0, keep) + hash + kMark;
}

std::string temporaryName(int folder, const std::string& target) {
    return temporaryPrefix(folder, target) + std::string(kRandomLetters, 'X');
}

int createTemporaryFile(int folder, const std::string& target, std::string& name, int& slot) {
    name = temporaryName(folder, target);
    removeStaleTemporaries(folder, name.substr(0, name.size() - kRandomLetters));
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!drawLetters(name)) return -1;
        // A stop between creating the file and listing it would leave the file behind.
        StopHold hold;
        const int fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return -1;
        flock(fd, LOCK_EX | LOCK_NB); // without locks (some network file systems) nobody takes it for stale
        slot = listTemporaryFile(folder, name);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

bool linkUnderTemporaryName(int folder, const char* target, std::string& name) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!drawLetters(name)) return false;
        if (linkat(folder, target, folder, name.c_str(), 0) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false; // errno EEXIST
}

} // namespace host
