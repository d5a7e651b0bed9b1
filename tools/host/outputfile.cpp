#include "tools/host/outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {

// ---- Temporary files the signal handler removes ------------------------------------------------------
// A fixed table, so that the handler touches no allocator: a slot is claimed, filled, then
// published; the handler unlinks every published path (unlink is safe in a signal handler).

constexpr int kSlots = 8;
constexpr int kStoppingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};

struct Slot {
    std::atomic<bool> used{false};
    std::atomic<bool> published{false};
    char path[PATH_MAX] = {};
};

Slot slots[kSlots];

int claimSlot(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (!slots[i].used.compare_exchange_strong(expected, true)) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].published.store(true);
        return i;
    }
    return -1; // more outputs than slots: the file is still removed on every ordinary path
}

void releaseSlot(int slot) {
    if (slot < 0) return;
    slots[slot].published.store(false);
    slots[slot].used.store(false);
}

void removeAndRaise(int signal) {
    for (Slot& slot : slots)
        if (slot.published.load()) unlink(slot.path);
    // The handler was installed to act once: the signal now does what it would have done.
    raise(signal);
}

// ---- Paths -----------------------------------------------------------------------------------------

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// What names a file whatever the path: its device and inode when it exists (links and hard
// links give the same key), else the resolved folder and the name.
std::string identity(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    std::string folder = realPath(folderOf(path));
    return (folder.empty() ? folderOf(path) : folder) + "/" + baseOf(path);
}

// "" when `path` can be replaced by a new regular file, else why not.
std::string writableTarget(const NamedPath& out) {
    const std::string& path = out.path;
    if (path.empty() || path.back() == '/') return out.option + " needs a file name, not '" + path + "'";
    struct stat link {};
    if (lstat(path.c_str(), &link) == 0) {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) return "cannot write " + path + ": it is a link to nothing";
        if (S_ISDIR(st.st_mode)) return "cannot write " + path + ": it is a folder";
        if (!S_ISREG(st.st_mode)) return "cannot write " + path + ": it is not a regular file";
        return "";
    }
    struct stat folder {};
    if (stat(folderOf(path).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return "cannot write " + path + ": there is no folder " + folderOf(path);
    return "";
}

unsigned defaultMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666u & ~unsigned(mask);
}

} // namespace

// ---- OutputFile ------------------------------------------------------------------------------------

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {}

OutputFile::~OutputFile() { discard(); }

std::string OutputFile::failure(const char* what) const {
    return std::string("cannot write ") + path_ + ": " + what + " (" + std::strerror(errno) + ")";
}

bool OutputFile::create(std::string& error) {
    error = writableTarget({"the output", path_});
    if (!error.empty()) return false;
    struct stat st {};
    if (stat(path_.c_str(), &st) == 0) {
        target_ = realPath(path_);
        mode_ = unsigned(st.st_mode) & 07777u;
    } else {
        target_ = realPath(folderOf(path_)) + "/" + baseOf(path_);
        mode_ = defaultMode();
    }
    folder_ = folderOf(target_);
    temporary_ = folder_ + "/." + baseOf(target_) + ".corvane-XXXXXX";
    // A stop between creating the file and publishing its name would leave the file behind:
    // the stopping signals wait until the handler can see it.
    sigset_t stopping, previous;
    sigemptyset(&stopping);
    for (int signal : kStoppingSignals) sigaddset(&stopping, signal);
    pthread_sigmask(SIG_BLOCK, &stopping, &previous);
    fd_ = mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ >= 0) slot_ = claimSlot(temporary_);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (fd_ < 0) {
        error = failure("cannot create a file in its folder");
        temporary_.clear();
        return false;
    }
    return true;
}

bool OutputFile::write(const void* bytes, size_t size, std::string& error) {
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        ssize_t n = ::write(fd_, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = failure("the disk refused the data");
            return false;
        }
        at += n;
        size -= size_t(n);
    }
    return true;
}

// Allocates nothing once the data is flushed: after the rename, nothing can fail.
bool OutputFile::commit(std::string& error) {
    if (fd_ < 0) {
        error = "cannot write " + path_ + ": nothing was written";
        return false;
    }
    if (fchmod(fd_, mode_) != 0 || fsync(fd_) != 0) {
        error = failure("the disk refused the data");
        return false;
    }
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) {
        error = failure("the disk refused the data");
        return false;
    }
    if (rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = failure("cannot replace it");
        return false;
    }
    temporary_.clear();
    releaseSlot(slot_);
    slot_ = -1;
    // The rename itself reaches the disk with the folder; a failure here loses nothing written.
    int folder = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

void OutputFile::discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
    releaseSlot(slot_);
    slot_ = -1;
}

// ---- Checks before any work ------------------------------------------------------------------------

std::string checkPaths(const std::vector<NamedPath>& inputs, const std::vector<NamedPath>& outputs) {
    for (size_t i = 0; i < outputs.size(); ++i) {
        const NamedPath& out = outputs[i];
        std::string why = writableTarget(out);
        if (!why.empty()) return why;
        const std::string key = identity(out.path);
        for (const NamedPath& in : inputs)
            if (identity(in.path) == key)
                return out.option + " " + out.path + " is the same file as " + in.option + " " + in.path +
                       ": write the output to another file";
        for (size_t j = 0; j < i; ++j)
            if (identity(outputs[j].path) == key)
                return out.option + " " + out.path + " is the same file as " + outputs[j].option + " " +
                       outputs[j].path;
    }
    return "";
}

bool checkInput(const std::string& path, std::string& error, long long* size) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        error = "cannot read " + path + ": there is no such file";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot read " + path + ": it is not a regular file";
        return false;
    }
    if (size) *size = (long long)st.st_size;
    return true;
}

void removeTemporaryFilesOnSignals() {
    struct sigaction action {};
    action.sa_handler = removeAndRaise;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal : kStoppingSignals) sigaction(signal, &action, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace host
