#pragma once
// Files that corvane-host writes are replaced only by a complete, checked write.
//
// An `OutputFile` writes into a temporary file beside its target (temporaryfile.h: same folder,
// so that the final rename stays on one file system and is atomic) and renames it over the
// target only at commit, after the data is flushed to the disk. Until then the target is
// untouched: a failed write, a full disk, a refused input or a crash leaves the old file as it
// was, and the temporary file is removed (by the destructor, or on a stop: stopsignals.h).
// A target that is a link is written through: the file it points to is replaced, the link kept.
// The folder is held open from the start and every name is taken in it, so that a folder moved
// or renamed during the render takes its output along and keeps no temporary file; a folder
// removed meanwhile (its link count falls to 0) fails the commit before any file is replaced.
//
// Outputs of one run are committed together (`commitTogether`): every one is flushed and
// checked before any target is replaced, and the stopping signals are held from the first
// rename to the last, so that a stop leaves all of them old or all new. Just before the first
// rename every target is checked again (its folder still there and writable by us, the target
// a regular file or none), and the old file of each target but the last renamed is kept aside
// under a temporary file's name (a hard link) until the last rename succeeded: a rename refused
// after an earlier one gives the earlier targets back what they held, so that a failed commit
// replaces nothing. A file system without hard links leaves such a file no way back. Runs
// writing the same outputs at once commit one after the other: the first output's target is
// locked (flock) from the first rename to the last, so that a run's outputs are never mixed
// with another's.
//
// `checkPaths` runs before any work: no output may name an input (the program and the libraries
// loaded with the plug-in among them: commands.cpp), another output, or one of the run's open
// files (standard input, output and error among them, also as /dev/stdout or /proc/self/fd/N:
// ownfiles.h): the same file by its device and inode, also through links; a file not there yet by
// its folder's device and inode and its name, also through a bind mount. `-` is refused, not
// taken as standard output nor as a file of that name. Every output must be a file this user
// could write in place: not a folder or another kind of file, not read-only, not another user's
// (replacing it would make it ours), in a folder that exists and that we may write. Inputs are
// read only from regular files (`checkInput`).

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "tools/host/ownfiles.h"

namespace host {

class OutputFile {
public:
    explicit OutputFile(std::string path);
    ~OutputFile(); // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file; false with `error` when the target cannot be written.
    bool create(std::string& error);
    // The open temporary file (valid between `create` and the commit), read and write.
    int descriptor() const { return fd_; }
    const std::string& path() const { return path_; }

    // Writes all of `bytes` at the temporary file's current position.
    bool write(const void* bytes, size_t size, std::string& error);
    // Replaces the target by what was written (commitTogether of this one file).
    bool commit(std::string& error);
    // Removes the temporary file; the target stays as it was.
    void discard();

private:
    friend bool commitTogether(std::initializer_list<OutputFile*> files, std::string& error);

    // Flushes the data to the disk, gives the file the target's permissions and closes it:
    // every step that can fail before the target is replaced.
    bool finish(std::string& error);
    // "cannot write PATH: what (the system's reason)", without the reason when `error` is 0.
    std::string failure(const char* what, int error) const;

    // The file now at the target, opened to be locked (-1 when there is none, with errno).
    int openTarget() const;
    // Whether `fd` is the file at the target.
    bool isTarget(int fd) const;
    bool renameOverTarget() const;
    // Whether the target's folder was removed since the file was created.
    bool folderRemoved() const;
    // The temporary file took the target's name.
    void placed();
    // Why the target could not be replaced now, or null (see `prepare`); `error` gets errno or 0.
    const char* obstacle(int& error) const;
    // Gives the old file at the target a second name (aside_); false with errno when that fails
    // otherwise than for want of links.
    bool keepAside();
    // After the rename: the target given back what it held before; false when that cannot be.
    bool putBack();
    // Removes the old file's second name.
    void dropAside();

    // What stands in the way of a commit: the file, what is wrong, and the system's reason (or 0).
    struct Refusal {
        const OutputFile* file = nullptr;
        const char* what = nullptr;
        int error = 0;
    };
    // Just before the first rename: every target checked, then the old files of all but `last`
    // kept aside. False, with every second name removed, when a file stands in the way.
    static bool prepare(std::initializer_list<OutputFile*> files, const OutputFile* last, Refusal& refusal);

    std::string path_;       // as the user gave it
    std::string targetName_; // the file to replace (links resolved), in the folder
    std::string temporary_;  // the temporary file's name in the folder, while it exists
    std::string aside_;      // the old file's second name during the commit, made beforehand
    int folder_ = -1;        // the target's folder, open
    int fd_ = -1;
    int lock_ = -1;     // the temporary file's lock, held from its flush to the end of the commit
    int slot_ = -1;     // in the list of files removed on a stop
    unsigned mode_ = 0; // permissions of the new file
    // What the target held before the rename, as far as it can be given back.
    enum class Before { Untracked, Nothing, KeptAside, NoWayBack } before_ = Before::Untracked;
    bool replaced_ = false; // the target holds the new file
};

// Replaces the targets of `files` (null entries are skipped), all or none. False with `error`
// when a file fails, a target cannot be replaced or a rename is refused; the error ends by
// saying that no file was replaced, or which were when one could not be given back.
bool commitTogether(std::initializer_list<OutputFile*> files, std::string& error);

// Tests stop the program inside a commit: `hook` is called before each file's flush ("flush")
// and each rename ("rename") with the file's index among those committed, and before waiting
// for another run's lock on the first target ("wait", index 0). Null removes it.
void setCommitStepHook(void (*hook)(const char* step, size_t index));

// A file the run reads or writes, with the option that named it ("--in", "--state-out"), or what
// it is when no option did ("the plug-in").
struct NamedPath {
    std::string option;
    std::string path;
    // Said "OPTION (PATH)" rather than "OPTION PATH": a file the command line did not name
    // ("a library the run loaded (PATH)").
    bool pathAside = false;
};

// The checks before any work (see above), the run's open files (ownfiles.h) taken once for all.
class OutputCheck {
public:
    explicit OutputCheck(std::vector<NamedPath> inputs);
    // One line saying why `out` may not be written, or "": `others` are outputs it may not share a
    // file with.
    std::string operator()(const NamedPath& out, std::span<const NamedPath> others) const;
    // The same for each of `outputs`, none sharing a file with another.
    std::string all(std::span<const NamedPath> outputs) const;

private:
    std::vector<NamedPath> inputs_;
    std::vector<OpenFile> open_;
};

// One line saying what is wrong, or "" when the outputs may be written (see above).
std::string checkPaths(const std::vector<NamedPath>& inputs, const std::vector<NamedPath>& outputs);

// False with `error` unless `path` is a regular file (a folder, or a pipe that may never be
// written, is refused before anything waits on it); `size` gets its size in bytes.
bool checkInput(const std::string& path, std::string& error, long long* size = nullptr);

// The whole of a regular file (checkInput) in `text`; false with `error` when it cannot be read.
// Running out of memory throws, as everywhere: a file is never taken in part.
bool readInputFile(const std::string& path, std::string& text, std::string& error);

} // namespace host
