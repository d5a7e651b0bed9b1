#pragma once
// Files that corvane-host writes are replaced only by a complete, checked write.
//
// An `OutputFile` writes into a temporary file beside its target (same folder, so that the
// final rename stays on one file system and is atomic) and renames it over the target only at
// `commit`, after the data is flushed to the disk. Until then the target is untouched: a failed
// write, a full disk, a refused input or a crash leaves the old file as it was, and the
// temporary file is removed (by the destructor, or by the signal handler for a stopped run).
// A target that is a link is written through: the file it points to is replaced, the link kept.
//
// `checkPaths` runs before any work: no output may name an input or another output (the same
// file, also through links), and every output must be a place a file can be written. Inputs are
// read only from regular files (`checkInput`).

#include <string>
#include <vector>

namespace host {

class OutputFile {
public:
    explicit OutputFile(std::string path);
    ~OutputFile(); // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file; false with `error` when the target cannot be written.
    bool create(std::string& error);
    // The open temporary file (valid between `create` and `commit`).
    int descriptor() const { return fd_; }
    const std::string& temporaryPath() const { return temporary_; }
    const std::string& path() const { return path_; }

    // Writes all of `bytes` at the temporary file's current position.
    bool write(const void* bytes, size_t size, std::string& error);
    // Flushes the data to the disk, gives the file the target's permissions and renames it over
    // the target. False with `error` (and the target untouched) when any step fails.
    bool commit(std::string& error);
    // Removes the temporary file; the target stays as it was.
    void discard();

private:
    std::string failure(const char* what) const;

    std::string path_;      // as the user gave it
    std::string target_;    // the file to replace, links resolved
    std::string folder_;    // the target's
    std::string temporary_; // beside the target
    int fd_ = -1;
    int slot_ = -1;    // in the table the signal handler clears
    unsigned mode_ = 0; // permissions of the new file
};

// A file named on the command line, with the option that named it ("--in", "--state-out").
struct NamedPath {
    std::string option;
    std::string path;
};

// One line saying what is wrong, or "" when the outputs may be written: an output is refused
// when it names one of `inputs` or another output, is a folder or another kind of non-regular
// file, or lies in a folder that does not exist.
std::string checkPaths(const std::vector<NamedPath>& inputs, const std::vector<NamedPath>& outputs);

// False with `error` unless `path` is a regular file (a folder, or a pipe that may never be
// written, is refused before anything waits on it); `size` gets its size in bytes.
bool checkInput(const std::string& path, std::string& error, long long* size = nullptr);

// Removes the temporary files of unfinished outputs when the program is stopped by a signal
// (interrupt, termination, hang-up, abort), then lets the signal act; a write beyond the
// file-size limit fails with an error instead of stopping the program. Call once at start.
void removeTemporaryFilesOnSignals();

} // namespace host
