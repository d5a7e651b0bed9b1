// sysctlbyname for the two names the runtime asks: the core count and the kernel release.
#include "platform/system/sysctl.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The release of the macOS version the plug-in is qualified on; never the Linux kernel's.
constexpr char kOSRelease[] = "21.6.0";

// Physical cores: distinct (package, core) pairs of the online processors, else every
// online processor.
int32_t physicalCoreCount() {
    // Hyperthreads of one core share a (package, core) pair and count once; for example 8
    // processors on 4 two-thread cores give 4.
    std::set<std::pair<int, int>> cores;
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    long configured = sysconf(_SC_NPROCESSORS_CONF);
    // The loop runs over configured CPUs; a CPU whose topology files are unreadable keeps -1 and
    // is left out.
    for (long cpu = 0; cpu < configured; ++cpu) {
        char path[128];
        int package = -1;
        int core = -1;
        std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu%ld/topology/physical_package_id", cpu);
        if (FILE* f = std::fopen(path, "r")) {
            if (std::fscanf(f, "%d", &package) != 1) package = -1;
            std::fclose(f);
        }
        std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu%ld/topology/core_id", cpu);
        if (FILE* f = std::fopen(path, "r")) {
            if (std::fscanf(f, "%d", &core) != 1) core = -1;
            std::fclose(f);
        }
        if (package >= 0 && core >= 0) cores.emplace(package, core);
    }
    if (!cores.empty()) return static_cast<int32_t>(cores.size());
    // If no pair was read, the result is the online count, or 0 when sysconf fails and returns -1.
    return online > 0 ? static_cast<int32_t>(online) : 0;
}

// Test overrides answered verbatim, and names made unknown; standin_sysctl_override erases a name
// from both before adding it, so no name is ever in both.
struct Table {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    std::map<std::string, std::vector<unsigned char>> overrides;
    std::set<std::string> removed;
};

Table& table() {
    static Table* instance = new Table; // never destroyed: may be asked during exit
    return *instance;
}

// The core count is a native-endian 4-byte int32. The release copies the terminating NUL, because
// sizeof counts it, so its size is 7.
std::vector<unsigned char> realAnswer(const std::string& name, bool& known) {
    known = true;
    if (name == "machdep.cpu.core_count") {
        int32_t cores = physicalCoreCount();
        std::vector<unsigned char> bytes(sizeof cores);
        std::memcpy(bytes.data(), &cores, sizeof cores);
        return bytes;
    }
    if (name == "kern.osrelease") return {kOSRelease, kOSRelease + sizeof kOSRelease};
    known = false;
    return {};
}

} // namespace

int sysctlbyname(const char* name, void* oldp, size_t* oldlenp, void* newp, size_t) {
    if (name == nullptr) {
        errno = EINVAL;
        return -1;
    }
    if (newp != nullptr) {
        errno = EPERM;
        return -1;
    }
    std::string key(name);
    std::vector<unsigned char> answer;
    bool known = false;
    Table& t = table();
    // The answer is copied out under the lock, so a concurrent override cannot change it midway;
    // the caller's buffer is written after unlocking.
    pthread_mutex_lock(&t.mutex);
    if (auto it = t.overrides.find(key); it != t.overrides.end()) {
        answer = it->second;
        known = true;
    } else if (t.removed.count(key) == 0) {
        answer = realAnswer(key, known);
    }
    pthread_mutex_unlock(&t.mutex);

    // An unknown name fails with ENOENT before oldlenp is checked.
    if (!known) {
        errno = ENOENT;
        return -1;
    }
    if (oldlenp == nullptr) {
        errno = EINVAL;
        return -1;
    }
    // A size query: for example, kern.osrelease reports 7.
    if (oldp == nullptr) {
        *oldlenp = answer.size();
        return 0;
    }
    // With a buffer that is too small, nothing is copied and *oldlenp is left unchanged.
    if (*oldlenp < answer.size()) {
        errno = ENOMEM;
        return -1;
    }
    std::memcpy(oldp, answer.data(), answer.size());
    *oldlenp = answer.size();
    return 0;
}

void standin_sysctl_override(const char* name, const void* value, size_t size) {
    Table& t = table();
    pthread_mutex_lock(&t.mutex);
    // Erasing from both sets first makes the latest call win. A non-null value with size 0 makes
    // the name known with an empty answer.
    t.overrides.erase(name);
    t.removed.erase(name);
    if (value == nullptr) {
        t.removed.insert(name);
    } else {
        auto* bytes = static_cast<const unsigned char*>(value);
        t.overrides[name] = std::vector<unsigned char>(bytes, bytes + size);
    }
    pthread_mutex_unlock(&t.mutex);
}

void standin_sysctl_restore(void) {
    Table& t = table();
    pthread_mutex_lock(&t.mutex);
    t.overrides.clear();
    t.removed.clear();
    pthread_mutex_unlock(&t.mutex);
}
