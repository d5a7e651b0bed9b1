/*
 * Starts corvane-host for a test and collects its exit status, stopping signal and captured
 * output, either by executing a built or installed copy or by forking and calling runCorvaneHost
 * in the child after a test's hook has run. commandLine builds the argument vector every launcher
 * uses. runChild then sets up pipes or a pseudo-terminal, redirections, limits and environment in
 * the child before handing control over, and drains both outputs before reaping. The rest are file
 * helpers: a temporary Folder, listings that expose inode, size and change time so a test can tell
 * a rewrite from a replacement, byte copies, and libsndfile writing, reading and comparison of
 * interleaved samples.
 */
#include "hostrun.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tools/host/commands.h"

namespace host::testutil {
namespace {

// The program path comes first, then the arguments. With testPlugin and a first argument that does
// not start with "--", "--plugin TEST_PLUGIN_PATH" goes in at index 2, right after the command
// word: {"render","--in","a"} becomes {host,"render","--plugin",path,"--in","a"}. Empty arguments
// or a leading option such as "--help" get no plug-in.
std::vector<std::string> commandLine(const std::vector<std::string>& arguments, bool testPlugin,
                                     const char* program = nullptr) {
    std::vector<std::string> all{program != nullptr ? program : CORVANE_HOST};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // The plug-in follows the command word, so that the rest reads as the test wrote it.
    if (testPlugin && !arguments.empty() && arguments[0].rfind("--", 0) != 0)
        all.insert(all.begin() + 2, {"--plugin", TEST_PLUGIN_PATH});
    return all;
}

// The argv pointers borrow the strings of `all`, which must outlive execv. The const_cast only
// suits execv's signature. _exit(127) reports a failed exec the way a shell does, without running
// this process's exit handlers or flushing its copied stdio buffers.
[[noreturn]] void execute(const std::vector<std::string>& all) {
    std::vector<char*> argv;
    for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

} // namespace

namespace {

// Runs `child` in a new process with standard output and error read back, and waits for it.
Outcome runChild(const RunOptions& options, const std::function<void()>& child) {
    // Pipes, not files: a file-size limit on the child must not stop its messages.
    int out[2], err[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    if (options.terminal) {
        // err[1] is the terminal side the child writes to, so its standard error tests as a
        // terminal; err[0] is read here like a pipe.
        if (openpty(&err[0], &err[1], nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    } else if (pipe(err) != 0) {
        throw std::runtime_error("pipe");
    }
    pid_t pid = fork();
    if (pid == 0) {
        // Replacing the pipe's write end with the file makes the later dup2 onto STDOUT carry the
        // file, and leaves the parent's read end at end-of-file at once, so Outcome::out stays
        // empty.
        if (options.standardOutput != nullptr) {
            const int file = open(options.standardOutput, O_WRONLY | O_CLOEXEC);
            dup2(file, out[1]);
        }
        if (options.standardError != nullptr) {
            const int file = open(options.standardError, O_WRONLY | O_CLOEXEC);
            dup2(file, err[1]);
        }
        // The file is opened without O_CLOEXEC so descriptor 9 survives exec; any failure ends the
        // child with 127 before the program starts.
        if (options.heldOpen != nullptr) {
            const int file = open(options.heldOpen, O_RDONLY);
            if (file < 0 || (file != kHeldDescriptor && (dup2(file, kHeldDescriptor) < 0 || close(file) != 0)))
                _exit(127);
        }
        if (options.workingFolder != nullptr && chdir(options.workingFolder) != 0) _exit(127);
        // Ignored signals stay ignored across exec, so SIGPIPE is reset; a write to this pipe with
        // no reader then stops the child by SIGPIPE, giving signal set and status -1.
        if (options.closedStandardOutput) {
            signal(SIGPIPE, SIG_DFL); // as a shell leaves it
            int closed[2];
            if (pipe(closed) != 0) _exit(127);
            close(closed[0]);
            dup2(closed[1], out[1]);
            close(closed[1]);
        }
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // Only descriptors 1 and 2 keep these pipes open in the child, so the parent sees
        // end-of-file exactly when the child and its descendants let them go.
        for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
        // Soft and hard limits are equal, so the child cannot raise it; a write past it fails as
        // on a nearly full disk.
        if (options.fileSizeLimit >= 0) {
            rlimit limit{rlim_t(options.fileSizeLimit), rlim_t(options.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        rlimit noCore{0, 0}; // a stopped run leaves no core file where the tests run
        setrlimit(RLIMIT_CORE, &noCore);
        if (options.libraryPath != nullptr) setenv("LD_LIBRARY_PATH", options.libraryPath, 1);
        // child either execs or ends by _exit, so reaching the next line means it returned.
        child();
        _exit(127);
    }
    // Without closing its own write ends the parent would never see end-of-file and the loop below
    // would not end.
    close(out[1]);
    close(err[1]);
    // Both sides read as they come, so that a child that writes much never waits on a full pipe.
    Outcome o;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&o.out, &o.err};
    for (int open = 2; open > 0;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A closed side keeps fd -1, which poll ignores, and the loop counts down `open` once
            // per side.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                texts[i]->append(buffer, size_t(n));
                continue;
            }
            // The end of a pipe, or EIO once a terminal's other side is closed.
            close(fds[i].fd);
            fds[i].fd = -1;
            --open;
        }
    }
    int status = 0;
    // Retried on EINTR so a signal to the test process does not lose the child's status.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A normal exit gives status 0-255 and signal 0; a child killed by a signal gives status -1
    // and that signal.
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return o;
}

} // namespace

Outcome run(const std::vector<std::string>& arguments, const RunOptions& options) {
    const std::vector<std::string> all = commandLine(arguments, options.testPlugin, options.program);
    // The lambda holds `all` by reference; that is sound because runChild returns only after the
    // child is reaped.
    return runChild(options, [&] { execute(all); });
}

namespace {

// Runs corvane-host in this (child) process after `prepare`, and ends with its status.
[[noreturn]] void runHere(const std::vector<std::string>& all, const std::function<void()>& prepare) {
    std::vector<const char*> argv;
    for (const std::string& a : all) argv.push_back(a.c_str());
    // prepare runs after argv is built and before the entry point, so its hooks see the whole run.
    // The flushes are needed because _exit skips stdio buffers.
    prepare();
    const int status = runCorvaneHost(int(argv.size()), argv.data());
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

// Output goes to /dev/null for start and startForked, whose callers read nothing back.
void silence() {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(null);
}

} // namespace

Outcome runForked(const std::vector<std::string>& arguments, const std::function<void()>& prepare,
                  const RunOptions& options) {
    // options.program is not passed: the forked child runs the entry point linked into this test,
    // and argv[0] is only CORVANE_HOST's path.
    const std::vector<std::string> all = commandLine(arguments, options.testPlugin);
    return runChild(options, [&] { runHere(all, prepare); });
}

std::vector<std::string> plus(std::vector<std::string> arguments, const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// Always adds the test plug-in and never waits; the caller must reap the returned pid.
pid_t start(const std::vector<std::string>& arguments) {
    const std::vector<std::string> all = commandLine(arguments, true);
    pid_t child = fork();
    if (child == 0) {
        silence();
        execute(all);
    }
    return child;
}

pid_t startForked(const std::vector<std::string>& arguments, const std::function<void()>& prepare) {
    const std::vector<std::string> all = commandLine(arguments, true);
    pid_t child = fork();
    if (child == 0) {
        silence();
        runHere(all, prepare);
    }
    return child;
}

Folder::Folder() {
    // mkdtemp fills in the six X's in place and makes the folder with mode 0700.
    std::string pattern = ::testing::TempDir() + "corvane-host-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
}

// Removes the folder and everything in it through the shell, with the path in single quotes.
Folder::~Folder() { std::system(("rm -rf '" + path_ + "'").c_str()); }

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

std::vector<std::string> sortedNamesIn(const std::string& folder) {
    std::vector<std::string> names = namesIn(folder);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> filesUnder(const std::string& folder) {
    std::vector<std::string> files;
    for (const std::string& name : sortedNamesIn(folder)) {
        struct stat st {};
        lstat((folder + "/" + name).c_str(), &st);
        if (S_ISDIR(st.st_mode)) {
            for (const std::string& inside : filesUnder(folder + "/" + name)) files.push_back(name + "/" + inside);
            continue;
        }
        files.push_back(name + " " + std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
                        std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec));
    }
    return files;
}

std::vector<std::string> Folder::names() const { return namesIn(path_); }

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // A file that cannot be opened reads as an empty string.
    text << in.rdbuf();
    return text.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string installCopy(const std::string& folder) {
    const std::string program = folder + "/bin/corvane-host";
    // The empty suffix makes `folder` itself, so it must not exist yet; a failed EXPECT is
    // recorded and the copy goes on.
    for (const char* sub : {"", "/bin", "/lib"}) EXPECT_EQ(mkdir((folder + sub).c_str(), 0755), 0) << folder + sub;
    writeBytes(program, readBytes(CORVANE_HOST));
    EXPECT_EQ(chmod(program.c_str(), 0755), 0);
    writeBytes(folder + "/lib/Corvane.so", readBytes(TEST_PLUGIN_PATH));
    return program;
}

Sound makeSound(int channels, size_t frames, int sampleRate) {
    Sound s{channels, sampleRate, std::vector<float>(frames * size_t(channels))};
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.samples[i * size_t(channels) + size_t(c)] = float(int((i * size_t(c + 3)) % 500) - 250) / 512.0f;
    return s;
}

bool writeSound(const std::string& path, const Sound& sound, int format, double quality) {
    SF_INFO info{};
    info.channels = sound.channels;
    info.samplerate = sound.sampleRate;
    info.format = format;
    // Through a descriptor: libsndfile takes no path longer than 1 KB.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // SF_TRUE hands the descriptor to libsndfile to close at sf_close; if the open fails, the code
    // closes it here instead.
    SNDFILE* f = fd >= 0 ? sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE) : nullptr;
    if (f == nullptr) {
        if (fd >= 0) close(fd);
        return false;
    }
    if (quality >= 0) sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    sf_count_t n = sf_writef_float(f, sound.samples.data(), sf_count_t(sound.frames()));
    // Success needs both a clean close and every frame written.
    return sf_close(f) == 0 && n == sf_count_t(sound.frames());
}

bool readSound(const std::string& path, Sound& sound, int* format) {
    SF_INFO info{};
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    SNDFILE* f = fd >= 0 ? sf_open_fd(fd, SFM_READ, &info, SF_TRUE) : nullptr;
    if (f == nullptr) {
        if (fd >= 0) close(fd);
        return false;
    }
    sound.channels = info.channels;
    sound.sampleRate = info.samplerate;
    sound.samples.assign(size_t(info.frames) * size_t(info.channels), 0.0f);
    sf_count_t n = sf_readf_float(f, sound.samples.data(), info.frames);
    sf_close(f);
    if (format) *format = info.format;
    // A short read returns false but leaves the unread tail as zeros.
    return n == info.frames;
}

Sound decodedByLibsndfile(const std::string& path, int64_t* claimed) {
    Sound decoded;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(f, nullptr) << path;
    if (f == nullptr) return decoded;
    if (claimed) *claimed = info.frames;
    decoded.channels = info.channels;
    decoded.sampleRate = info.samplerate;
    std::vector<float> frame(size_t(info.channels));
    // Reading one frame at a time until a read comes back short keeps exactly what decodes, which
    // can differ from the claimed info.frames.
    while (sf_readf_float(f, frame.data(), 1) == 1)
        decoded.samples.insert(decoded.samples.end(), frame.begin(), frame.end());
    sf_close(f);
    return decoded;
}

void expectSameSound(const Sound& out, const Sound& in, size_t frames, float tolerance, const std::string& why) {
    // ASSERT failures return from this function only; the caller goes on unless it checks
    // HasFatalFailure.
    ASSERT_EQ(out.channels, in.channels) << why;
    ASSERT_EQ(out.sampleRate, in.sampleRate) << why;
    ASSERT_EQ(out.frames(), frames) << why;
    for (size_t i = 0; i < frames * size_t(in.channels); ++i)
        ASSERT_NEAR(out.samples[i], in.samples[i], tolerance) << why << ", sample " << i;
}

std::string truncatedSays(const std::string& path, const std::string& why) {
    // The exact last line, newline included, so tests can compare standard error's end byte for
    // byte.
    return "corvane-host: " + path + " is truncated: " + why + " (--allow-truncated renders what is there)\n";
}

std::string damagedSays(const std::string& path, const std::string& why) {
    return "corvane-host: " + path + " is damaged: " + why + " (--allow-truncated renders what decodes)\n";
}

Outcome passThrough(const std::string& in, const std::string& out, const std::vector<std::string>& more) {
    // Default options apply, so the test plug-in is loaded; bypass with a zero tail should copy
    // samples through unchanged.
    return run(plus({"render", "--in", in, "--out", out, "--bypass", "--tail", "0"}, more));
}

} // namespace host::testutil
