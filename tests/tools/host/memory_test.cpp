// Memory: a streaming render takes the same memory whatever its length, and running out of
// memory anywhere in the host ends in one line with every file as it was.
//
// This program replaces the C++ allocator so that it can make any one allocation fail, and,
// under AddressSanitizer, counts the bytes every allocation of the process holds (the plug-in's
// and libsndfile's too) through the sanitizer's allocation hooks.

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "hostrun.h"
#include "tools/host/audiofile.h"
#include "tools/host/commands.h"
#include "tools/host/outputfile.h"
#include "tools/host/render.h"

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's allocator interface (the compiler ships no header for it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, size_t),
                                              void (*onRelease)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#endif

// ---- The C++ allocator, with one allocation of the host made to fail on request ----------------------
// Only the host's own allocations count: the plug-in stops the process when it runs out of
// memory, and inside the plug-in's calls the stand-in frameworks stand for system libraries that
// do not throw, so an exception there says nothing about the host. The window system's stand-ins
// (Cocoa, CoreGraphics) are not made to fail at all, but for one chosen call of the host into
// them (`failingInside`), whose first allocation fails.

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<long> failingAllocation{-1}; // the count at which operator new throws; -1: never
std::atomic<const char*> failingInside{nullptr}; // an exported function whose next allocation throws

// Where an allocation is made from.
struct Callers {
    bool plugin = false, windowSystem = false, inside = false;
};

Callers callers() {
    void* frames[128];
    const int n = backtrace(frames, 128);
    const char* inside = failingInside.load();
    Callers c;
    for (int i = 0; i < n; ++i) {
        Dl_info info{};
        if (!dladdr(frames[i], &info)) continue;
        const char* file = info.dli_fname ? info.dli_fname : "";
        c.plugin = c.plugin || std::strstr(file, "TestAUPlug") || std::strstr(file, "TestEditorPlug");
        c.windowSystem = c.windowSystem || std::strstr(file, "/Cocoa.framework/") || std::strstr(file, "/CoreGraphics.");
        c.inside = c.inside || (inside && info.dli_sname && std::strcmp(info.dli_sname, inside) == 0);
    }
    return c;
}

bool failsNow() {
    if (!counting.load()) return false;
    const Callers c = callers();
    if (c.plugin) return false;
    if (c.inside) return failingInside.exchange(nullptr) != nullptr;
    return !c.windowSystem && allocations.fetch_add(1) + 1 == failingAllocation.load();
}

void* allocate(std::size_t size, std::size_t alignment) {
    if (failsNow()) throw std::bad_alloc();
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t)) p = std::malloc(size ? size : 1);
    else if (posix_memalign(&p, alignment, size ? size : 1) != 0) p = nullptr;
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

} // namespace

void* operator new(std::size_t size) { return allocate(size, 0); }
void* operator new[](std::size_t size) { return allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate(size, std::size_t(a)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace host {
namespace {

using testutil::Folder;

// ---- Bytes held by the whole process ----------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void countAllocation(const volatile void*, size_t size) {
    long long now = liveBytes.fetch_add((long long)size) + (long long)size;
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
}

void countRelease(const volatile void* p) {
    liveBytes.fetch_sub((long long)__sanitizer_get_allocated_size(p));
}

// Writes `seconds` of stereo 16-bit audio at 48 kHz a block at a time, so that the test holds none of it.
[[maybe_unused]] void writeLongFile(const std::string& path, int seconds) {
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = 48000;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<short> block(2 * 4800);
    for (int b = 0; b < seconds * 10; ++b) {
        for (size_t i = 0; i < block.size(); ++i) block[i] = short((i * 37 + size_t(b) * 11) % 20000 - 10000);
        ASSERT_EQ(sf_writef_short(f, block.data(), 4800), 4800);
    }
    sf_close(f);
}

// One render through the whole streaming path, in this process; the growth of the bytes held
// (only AddressSanitizer's hooks count them, so only its builds use this and the long file).
[[maybe_unused]] long long renderPeakGrowth(const std::string& in, const std::string& out) {
    PluginEntryPoints plugin;
    std::string error;
    EXPECT_TRUE(loadPluginLibrary(TEST_PLUGIN_PATH, plugin, error)) << error;
    const long long before = liveBytes.load();
    peakBytes.store(before);
    {
        AudioUnitInstance unit(plugin, EntryPath::audioComponent);
        AudioFileReader reader;
        EXPECT_TRUE(reader.open(in, false, error)) << error;
        EXPECT_TRUE(prepare(unit, reader.channels(), reader.sampleRate(), 512, error)) << error;
        OutputFile file(out);
        EXPECT_TRUE(file.create(error)) << error;
        AudioFileWriter writer;
        RenderSettings settings;
        EXPECT_TRUE(writer.open(file, *containerFor(out), reader.channels(), reader.sampleRate(),
                                reader.frames() + 2 * 48000, error))
            << error;
        RenderReport report;
        EXPECT_TRUE(renderStream(unit, reader, writer, settings, report, error)) << error;
        EXPECT_TRUE(writer.finish(error) && file.commit(error)) << error;
        EXPECT_EQ(report.framesWritten, reader.frames() + 2 * 48000);
    }
    return peakBytes.load() - before;
}
#endif // __SANITIZE_ADDRESS__

TEST(StreamingMemory, IsTheSameWhateverTheLength) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "counts the process's allocations through AddressSanitizer's hooks";
#else
    Folder dir;
    writeLongFile(dir / "short.wav", 1);
    writeLongFile(dir / "ten.wav", 10);
    writeLongFile(dir / "sixty.wav", 60);
    __sanitizer_install_malloc_and_free_hooks(countAllocation, countRelease);
    renderPeakGrowth(dir / "short.wav", dir / "out.wav"); // what loading and the first render set up once
    const long long ten = renderPeakGrowth(dir / "ten.wav", dir / "out.wav");
    const long long sixty = renderPeakGrowth(dir / "sixty.wav", dir / "out.wav");
    __sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
    std::printf("peak bytes held while rendering: 10 s %lld, 60 s %lld\n", ten, sixty);
    // A whole-file render of a minute holds 23 MB for each float copy of the input alone.
    EXPECT_LT(sixty, 32ll << 20);
    EXPECT_LT(sixty - ten, 64ll << 10) << "the memory does not grow with the length";
#endif
}

// ---- Out of memory -----------------------------------------------------------------------------------

struct Result {
    int status;
    std::string err;
    long allocations; // made by corvane-host
};

// corvane-host in this process, its standard error captured and its standard output dropped;
// its allocation number `failing` (counted from 1) fails.
Result runInProcess(const std::vector<std::string>& arguments, const Folder& dir, long failing = -1) {
    std::vector<const char*> argv{"corvane-host"};
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = dup(STDOUT_FILENO), savedErr = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY), err = open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    allocations.store(0);
    failingAllocation.store(failing);
    counting.store(true);
    Result r{runCorvaneHost(int(argv.size()), argv.data()), "", 0};
    counting.store(false);
    failingAllocation.store(-1);
    r.allocations = allocations.load();
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    for (int fd : {savedOut, savedErr, null, err}) close(fd);
    r.err = testutil::readBytes(dir / "err.txt");
    unlink((dir / "err.txt").c_str());
    return r;
}

// The same in a child process, with the first allocation made inside the exported function
// `inside` failing. The child ends by _exit: what the stand-in frameworks leak when an allocation
// of theirs fails (a system library would not throw) stays out of this process's leak check. A
// child stopped by a signal gives status -1.
Result runInChild(const std::vector<std::string>& arguments, const Folder& dir, const char* inside) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        failingInside.store(inside);
        const Result r = runInProcess(arguments, dir);
        testutil::writeBytes(dir / "err.txt", r.err);
        _exit(r.status);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    Result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, testutil::readBytes(dir / "err.txt"), 0};
    unlink((dir / "err.txt").c_str());
    return r;
}

TEST(OutOfMemory, EndsInOneLineAndLeavesEveryFileAsItWas) {
    Folder dir;
    ASSERT_TRUE(testutil::writeSound(dir / "in.wav", testutil::makeSound(2, 2400), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const std::string kept = "the user's earlier render";
    testutil::writeBytes(dir / "out.wav", kept);
    const std::vector<std::string> arguments{"render",        "--in",    dir / "in.wav", "--out",
                                             dir / "out.wav", "--set",   "Gain=3",       "--state-out",
                                             dir / "s.plist", "--plugin", TEST_PLUGIN_PATH};
    // How many allocations a whole run makes (the first run also loads the plug-in), starting as
    // every run below does: without the state file, whose absence takes other paths.
    ASSERT_EQ(runInProcess(arguments, dir).status, 0);
    unlink((dir / "s.plist").c_str());
    const Result whole = runInProcess(arguments, dir);
    ASSERT_EQ(whole.status, 0);
    const long total = whole.allocations;
    ASSERT_GT(total, 10);
    std::printf("a whole run makes %ld allocations of its own; each is made to fail in turn\n", total);
    for (long k = 1; k <= total; ++k) {
        testutil::writeBytes(dir / "out.wav", kept);
        unlink((dir / "s.plist").c_str());
        Result r = runInProcess(arguments, dir, k);
        ASSERT_EQ(r.status, 1) << "allocation " << k << " of " << total << ": " << r.err;
        EXPECT_EQ(r.err, "corvane-host: out of memory\n") << "allocation " << k;
        EXPECT_EQ(testutil::readBytes(dir / "out.wav"), kept) << "allocation " << k;
        std::vector<std::string> names = dir.names();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"in.wav", "out.wav"})) << "allocation " << k;
    }
}

// A snapshot too: the host's pools around its calls into the editor are let go as the error
// passes, so the host's line is what the user sees (a pool left pushed stopped the program).
TEST(OutOfMemory, ASnapshotEndsInOneLineAndLeavesEveryFileAsItWas) {
    Folder dir;
    testutil::writeBytes(dir / "s.uiscript", "move 84 84\ndown 84 84\ndrag 84 74\nup 84 74\nkey a\nresize 600 430\n"
                                             "mark done\n");
    const std::string kept = "the user's earlier picture";
    testutil::writeBytes(dir / "p.png", kept);
    testutil::writeBytes(dir / "g.txt", kept);
    const std::vector<std::string> arguments{"snapshot", "--out", dir / "p.png", "--script", dir / "s.uiscript",
                                             "--gesture-log", dir / "g.txt", "--plugin", TEST_EDITOR_PLUGIN_PATH};
    ASSERT_EQ(runInProcess(arguments, dir).status, 0);
    const Result whole = runInProcess(arguments, dir);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const long total = whole.allocations;
    std::printf("a whole snapshot makes %ld allocations of its own; each is made to fail in turn\n", total);
    for (long k = 1; k <= total; ++k) {
        testutil::writeBytes(dir / "p.png", kept);
        testutil::writeBytes(dir / "g.txt", kept);
        Result r = runInProcess(arguments, dir, k);
        ASSERT_EQ(r.status, 1) << "allocation " << k << " of " << total << ": " << r.err;
        EXPECT_EQ(r.err, "corvane-host: out of memory\n") << "allocation " << k;
        EXPECT_TRUE(testutil::readBytes(dir / "p.png") == kept && testutil::readBytes(dir / "g.txt") == kept)
            << "allocation " << k;
        std::vector<std::string> names = dir.names();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"g.txt", "p.png", "s.uiscript"})) << "allocation " << k;
    }
}

// The window system's calls that the host makes inside an autorelease pool: one that fails lets
// the pool go as the error passes (a pool left pushed stopped the program when the editor
// closed, with a message about the pool instead of the host's).
TEST(OutOfMemory, AFailedCallIntoTheWindowSystemEndsInOneLine) {
    Folder dir;
    testutil::writeBytes(dir / "s.uiscript", "key code 0 typed-more-than-a-short-string-holds\n");
    const std::vector<std::string> arguments{"snapshot", "--out", dir / "p.png", "--script", dir / "s.uiscript",
                                             "--plugin", TEST_EDITOR_PLUGIN_PATH};
    for (const char* call : {"StandinEventCreate"}) {
        const Result r = runInChild(arguments, dir, call);
        EXPECT_EQ(r.status, 1) << call << ": " << r.err;
        EXPECT_EQ(r.err, "corvane-host: out of memory\n") << call;
        EXPECT_EQ(dir.names(), std::vector<std::string>{"s.uiscript"}) << call;
    }
}

} // namespace
} // namespace host
