#include "tools/host/outputfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "tools/host/ownfiles.h"
#include "tools/host/pathparts.h"
#include "tools/host/shown.h"
#include "tools/host/stopsignals.h"
#include "tools/host/temporaryfile.h"

namespace host {
namespace {

std::atomic<void (*)(const char*, size_t)> commitStepHook{nullptr};

void commitStep(const char* step, size_t index) {
    if (auto hook = commitStepHook.load()) hook(step, index);
}

// ---- Paths -----------------------------------------------------------------------------------------

std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// What names a file whatever the path: its device and inode when it exists (links and hard
// links give the same), else its folder's and its name, so that a folder reached another way
// (a link, a bind mount, a path past the system's limit) is the same folder. None when not even
// the folder exists.
struct Identity {
    dev_t device;
    ino_t inode;
    std::string name; // "" for a file that exists
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> identity(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return Identity{st.st_dev, st.st_ino, ""};
    if (stat(folderOf(path).c_str(), &st) == 0) return Identity{st.st_dev, st.st_ino, baseOf(path)};
    return std::nullopt;
}

// The folder and the name of the file that `path` names: a link is followed to its file (false
// with errno when it cannot be), any other path taken as it is, so that a folder whose whole path
// passes the system's limit is the one written.
bool targetOf(const std::string& path, std::string& folder, std::string& name) {
    struct stat st {};
    std::string target = path;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && (target = realPath(path)).empty()) return false;
    folder = folderOf(target);
    name = baseOf(target);
    return true;
}

// Why this user could not write the existing file `st` at `path` in place, or "". The file is
// replaced by a new one: another user's would become ours, and a read-only one would lose the
// protection its owner gave it (root may write anything, so its mode bits decide for root).
std::string notOurs(const std::string& path, const struct stat& st) {
    const uid_t user = geteuid();
    if (st.st_uid != user)
        return "it belongs to another user (uid " + std::to_string(st.st_uid) +
               "), and replacing it would make it yours";
    const char* readOnly = "it is read-only (make it writable to replace it)";
    if (user == 0) return (st.st_mode & 0222) != 0 ? "" : readOnly;
    if (access(path.c_str(), W_OK) == 0) return "";
    return errno == EROFS ? "it is on a read-only file system" : readOnly;
}

// Why a file of `st`'s kind cannot be replaced by a regular file, or null.
const char* notARegularFile(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    return nullptr;
}

// The end of a line refusing an output that is one of the run's open files.
std::string ownFile(int fd) { return " is " + descriptorName(fd) + ": write the output to another file"; }

// "--in a.wav", "a library the run loaded (lib/x.so)".
std::string said(const NamedPath& named) {
    const std::string path = shownPath(named.path);
    return named.option + (named.pathAside ? " (" + path + ")" : " " + path);
}

// "" when `path` can be replaced by a new regular file, else why not.
std::string writableTarget(const NamedPath& out) {
    const std::string& path = out.path;
    const std::string shown = shownPath(path);
    if (path.empty() || path.back() == '/') return out.option + " needs a file name, not '" + shown + "'";
    if (path == "-")
        return out.option + " - names no file: outputs go to files, not to standard output (a file named - is ./-)";
    if (const int fd = descriptorNamed(path); fd >= 0) return out.option + " " + shown + ownFile(fd);
    std::string folder = folderOf(path);
    struct stat link {};
    if (lstat(path.c_str(), &link) == 0) {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) return "cannot write " + shown + ": it is a link to nothing";
        if (const char* why = notARegularFile(st)) return "cannot write " + shown + ": " + why;
        if (std::string why = notOurs(path, st); !why.empty()) return "cannot write " + shown + ": " + why;
        std::string name;
        if (!targetOf(path, folder, name)) return "cannot write " + shown + ": " + std::strerror(errno);
    } else if (errno == ENAMETOOLONG) {
        return "cannot write " + shown + ": " + std::strerror(errno);
    } else {
        struct stat st {};
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return "cannot write " + shown + ": there is no folder " + shownPath(folder);
    }
    // The new file is made in the folder, then renamed over the old one.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return "cannot write " + shown + ": its folder " + shownPath(folder) + " may not be written (" +
               std::strerror(errno) + ")";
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

std::string OutputFile::failure(const char* what, int error) const {
    std::string line = "cannot write " + shownPath(path_) + ": " + what;
    return error == 0 ? line : line + " (" + std::strerror(error) + ")";
}

bool OutputFile::create(std::string& error) {
    error = writableTarget({"the output", path_});
    if (!error.empty()) return false;
    struct stat st {};
    mode_ = stat(path_.c_str(), &st) == 0 ? unsigned(st.st_mode) & 07777u : defaultMode();
    std::string folder;
    folder_ = targetOf(path_, folder, targetName_) ? open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
    fd_ = folder_ >= 0 ? createTemporaryFile(folder_, targetName_, temporary_, slot_) : -1;
    if (fd_ < 0) {
        error = failure("cannot create a file in its folder", errno);
        temporary_.clear();
        return false;
    }
    aside_ = temporaryName(folder_, targetName_); // the commit allocates nothing
    return true;
}

bool OutputFile::write(const void* bytes, size_t size, std::string& error) {
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        ssize_t n = ::write(fd_, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = failure("the disk refused the data", errno);
            return false;
        }
        at += n;
        size -= size_t(n);
    }
    return true;
}

bool OutputFile::finish(std::string& error) {
    if (fd_ < 0) {
        error = "cannot write " + shownPath(path_) + ": nothing was written";
        return false;
    }
    // A second descriptor keeps the file's lock past the close, which reports the last errors.
    if (fchmod(fd_, mode_) != 0 || fsync(fd_) != 0 || (lock_ = fcntl(fd_, F_DUPFD_CLOEXEC, 0)) < 0) {
        error = failure("the disk refused the data", errno);
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) {
        error = failure("the disk refused the data", errno);
        return false;
    }
    return true;
}

bool OutputFile::commit(std::string& error) { return commitTogether({this}, error); }

// The folder is closed last: a stop may remove the file through it until it is unlisted.
void OutputFile::discard() {
    for (int* fd : {&fd_, &lock_}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    if (!temporary_.empty()) unlinkat(folder_, temporary_.c_str(), 0);
    temporary_.clear();
    unlistTemporaryFile(slot_);
    slot_ = -1;
    if (folder_ >= 0) close(folder_);
    folder_ = -1;
}

int OutputFile::openTarget() const {
    // Opening for reading or writing changes nothing in the file; a pipe put there meanwhile does
    // not make the open wait.
    const int flags = O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
    int fd = openat(folder_, targetName_.c_str(), O_RDONLY | flags);
    if (fd < 0 && errno == EACCES) fd = openat(folder_, targetName_.c_str(), O_WRONLY | flags);
    return fd;
}

bool OutputFile::isTarget(int fd) const {
    struct stat held {}, now {};
    return fstat(fd, &held) == 0 && fstatat(folder_, targetName_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
           held.st_dev == now.st_dev && held.st_ino == now.st_ino;
}

// A folder removed while held keeps its descriptor but has no link left.
bool OutputFile::folderRemoved() const {
    struct stat st {};
    return fstat(folder_, &st) == 0 && st.st_nlink == 0;
}

bool OutputFile::renameOverTarget() const {
    return renameat(folder_, temporary_.c_str(), folder_, targetName_.c_str()) == 0;
}

void OutputFile::placed() {
    temporary_.clear();
    unlistTemporaryFile(slot_);
    slot_ = -1;
    replaced_ = true;
}

// Read-only mode bits do not bind root, so for root only a read-only file system refuses here.
const char* OutputFile::obstacle(int& error) const {
    error = 0;
    if (folderRemoved()) return "its folder was removed during the run";
    if (faccessat(folder_, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        error = errno;
        return "its folder may not be written";
    }
    struct stat st {};
    return fstatat(folder_, targetName_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? notARegularFile(st) : nullptr;
}

// A run starting meanwhile removes an old unlocked file under such a name as a stale temporary
// file; the first output's, the only one kept aside when there are two outputs, is locked (held).
bool OutputFile::keepAside() {
    if (linkUnderTemporaryName(folder_, targetName_.c_str(), aside_)) {
        before_ = Before::KeptAside;
        return true;
    }
    if (errno == ENOENT) {
        before_ = Before::Nothing;
        return true;
    }
    // A file system without hard links (or a file with all it may have) takes the rename only.
    if (errno == EPERM || errno == EXDEV || errno == EOPNOTSUPP || errno == EMLINK) {
        before_ = Before::NoWayBack;
        return true;
    }
    return false;
}

bool OutputFile::putBack() {
    bool back = false;
    if (before_ == Before::KeptAside)
        back = renameat(folder_, aside_.c_str(), folder_, targetName_.c_str()) == 0;
    else if (before_ == Before::Nothing)
        back = unlinkat(folder_, targetName_.c_str(), 0) == 0;
    if (back) {
        before_ = Before::Untracked;
        replaced_ = false;
    }
    return back;
}

void OutputFile::dropAside() {
    if (before_ == Before::KeptAside) unlinkat(folder_, aside_.c_str(), 0);
    before_ = Before::Untracked;
}

bool OutputFile::prepare(std::initializer_list<OutputFile*> files, const OutputFile* last, Refusal& refusal) {
    for (OutputFile* file : files)
        if (file != nullptr && (refusal.what = file->obstacle(refusal.error)) != nullptr) {
            refusal.file = file;
            return false;
        }
    for (OutputFile* file : files) {
        if (file == nullptr || file == last || file->keepAside()) continue;
        refusal = {file, "cannot keep its old file aside", errno};
        for (OutputFile* kept : files)
            if (kept != nullptr) kept->dropAside();
        return false;
    }
    return true;
}

// Allocates nothing once the files are flushed, so that running out of memory cannot part them.
bool commitTogether(std::initializer_list<OutputFile*> files, std::string& error) {
    size_t index = 0;
    OutputFile* first = nullptr;
    OutputFile* last = nullptr;
    for (OutputFile* file : files) {
        if (file == nullptr) continue;
        if (first == nullptr) first = file;
        last = file;
        commitStep("flush", index++);
        if (!file->finish(error)) return false;
    }
    if (first == nullptr) return true;
    OutputFile::Refusal refusal;
    int held = -1;
    {
        // The first output's target is locked from its rename to the last: the file there is locked
        // (waiting while another run holds it, and taken again if that run replaced it meanwhile)
        // before the new one, locked since its flush, takes its place. Where there is no file yet,
        // the new one takes the name by a link, which fails if another run was first; a file
        // system without links has it renamed, unguarded while the target is new.
        std::optional<StopHold> hold;
        for (bool placed = false; !placed;) {
            held = first->openTarget();
            const bool absent = held < 0 && errno == ENOENT;
            if (held >= 0 && flock(held, LOCK_EX | LOCK_NB) != 0) {
                commitStep("wait", 0);
                while (flock(held, LOCK_EX) != 0 && errno == EINTR) {
                }
            }
            if (held >= 0 && !first->isTarget(held)) {
                close(held);
                continue;
            }
            hold.emplace();
            commitStep("rename", 0);
            if (!OutputFile::prepare(files, last, refusal)) break;
            if (absent &&
                linkat(first->folder_, first->temporary_.c_str(), first->folder_, first->targetName_.c_str(), 0) == 0) {
                unlinkat(first->folder_, first->temporary_.c_str(), 0);
            } else if (absent && errno == EEXIST) {
                for (OutputFile* file : files)
                    if (file != nullptr) file->dropAside();
                hold.reset(); // another run placed its file first
                continue;
            } else if (!first->renameOverTarget()) {
                refusal = {first, "cannot replace it", errno};
            }
            placed = true;
        }
        if (refusal.file == nullptr) first->placed();
        index = 1;
        for (OutputFile* file : files) {
            if (file == nullptr || file == first || refusal.file != nullptr) continue;
            commitStep("rename", index++);
            if (!file->renameOverTarget()) {
                refusal = {file, "cannot replace it", errno};
                break;
            }
            file->placed();
        }
        // A refusal gives the targets already replaced their old files back. An old file that
        // cannot be put back keeps its second name: it is the only one it has left.
        for (OutputFile* file : files) {
            if (file == nullptr) continue;
            if (refusal.file != nullptr && file->replaced_) file->putBack();
            if (!file->replaced_ || refusal.file == nullptr) file->dropAside();
        }
    }
    // The new file's lock goes first: a run that waited on the old file then finds the new one free.
    for (OutputFile* file : files) {
        if (file == nullptr || file->lock_ < 0) continue;
        close(file->lock_);
        file->lock_ = -1;
    }
    if (held >= 0) close(held);
    if (refusal.file != nullptr) {
        error = refusal.file->failure(refusal.what, refusal.error);
        std::string replaced;
        for (OutputFile* file : files)
            if (file != nullptr && file->replaced_) replaced += " " + shownPath(file->path_);
        error += replaced.empty() ? "; no file was replaced" : "; replaced all the same:" + replaced;
        return false;
    }
    // The renames reach the disk with their folders; a failure here loses nothing written.
    for (OutputFile* file : files) {
        if (file == nullptr) continue;
        const int folder = openat(file->folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            fsync(folder);
            close(folder);
        }
    }
    return true;
}

void setCommitStepHook(void (*hook)(const char* step, size_t index)) { commitStepHook.store(hook); }

// ---- Checks before any work ------------------------------------------------------------------------

OutputCheck::OutputCheck(std::vector<NamedPath> inputs) : inputs_(std::move(inputs)), open_(openFiles()) {}

std::string OutputCheck::operator()(const NamedPath& out, std::span<const NamedPath> others) const {
    std::string why = writableTarget(out);
    const std::optional<Identity> target = identity(out.path);
    if (!why.empty() || !target) return why;
    for (const NamedPath& in : inputs_)
        if (identity(in.path) == target)
            return said(out) + " is the same file as " + said(in) + ": write the output to another file";
    for (const NamedPath& other : others)
        if (identity(other.path) == target) return said(out) + " is the same file as " + said(other);
    // Named otherwise than through the descriptor (writableTarget): a file that one of them holds.
    for (const OpenFile& file : open_)
        if (*target == Identity{file.device, file.inode, ""}) return said(out) + ownFile(file.descriptor);
    return "";
}

std::string OutputCheck::all(std::span<const NamedPath> outputs) const {
    for (size_t i = 0; i < outputs.size(); ++i)
        if (std::string why = (*this)(outputs[i], outputs.first(i)); !why.empty()) return why;
    return "";
}

std::string checkPaths(const std::vector<NamedPath>& inputs, const std::vector<NamedPath>& outputs) {
    return OutputCheck(inputs).all(outputs);
}

bool checkInput(const std::string& path, std::string& error, long long* size) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        error = "cannot read " + shownPath(path) + ": " +
                (errno == ENOENT ? std::string("there is no such file") : std::string(std::strerror(errno)));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot read " + shownPath(path) + ": it is not a regular file";
        return false;
    }
    if (size) *size = (long long)st.st_size;
    return true;
}

bool readInputFile(const std::string& path, std::string& text, std::string& error) {
    if (!checkInput(path, error)) return false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + shownPath(path) + ": " + std::strerror(errno);
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    text.clear();
    char block[65536];
    for (;;) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read " + shownPath(path) + ": " + std::strerror(errno);
            return false;
        }
        if (n == 0) return true;
        text.append(block, size_t(n));
    }
}

} // namespace host
