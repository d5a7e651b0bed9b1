#include "tools/host/ownfiles.h"

#include <dirent.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <new>

#include "tools/host/pathparts.h"
#include "tools/host/reportstream.h"

namespace host {
namespace {

// Links followed before giving up, as the system does (MAXSYMLINKS).
constexpr int kMaxLinks = 40;

// The folders whose entries are this process's descriptors: its own and its thread's views.
constexpr const char* kDescriptorFolders[] = {"/proc/self/fd", "/proc/thread-self/fd"};

// The descriptor a name of such a folder stands for ("5"), or -1.
int descriptorNumber(const std::string& name) {
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(name);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool isDescriptorFolder(const std::string& folder) {
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) return false;
    for (const char* own : kDescriptorFolders) {
        struct stat descriptors {};
        if (stat(own, &descriptors) == 0 && sameFile(st, descriptors)) return true;
    }
    return false;
}

// The report's descriptor: the standard output the run was started with.
int standardOutput() { return fileno(reportOutput()); }

} // namespace

std::vector<OpenFile> openFiles() {
    const int output = standardOutput();
    std::vector<int> descriptors{output, STDIN_FILENO, STDERR_FILENO};
    const size_t first = descriptors.size();
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir("/proc/self/fd"), closedir);
    if (folder == nullptr && errno == ENOMEM) throw std::bad_alloc(); // not a check skipped
    // Descriptor 1 is standard output's, or standard error's copy while the plug-in runs.
    while (const dirent* entry = folder ? readdir(folder.get()) : nullptr) {
        const int fd = descriptorNumber(entry->d_name);
        if (fd >= 0 && fd != dirfd(folder.get()) && fd != STDOUT_FILENO &&
            std::find(descriptors.begin(), descriptors.end(), fd) == descriptors.end())
            descriptors.push_back(fd);
    }
    std::sort(descriptors.begin() + long(first), descriptors.end());
    std::vector<OpenFile> files;
    for (int fd : descriptors) {
        struct stat st {};
        if (fstat(fd, &st) == 0) files.push_back({fd, st.st_dev, st.st_ino});
    }
    return files;
}

int descriptorNamed(const std::string& path) {
    std::string at = path;
    for (int link = 0; link <= kMaxLinks; ++link) {
        if (isDescriptorFolder(folderOf(at))) return descriptorNumber(baseOf(at));
        char target[PATH_MAX];
        const ssize_t n = readlink(at.c_str(), target, sizeof target);
        if (n <= 0 || size_t(n) == sizeof target) return -1;
        const std::string next(target, size_t(n));
        at = next.front() == '/' ? next : folderOf(at) + "/" + next;
    }
    return -1;
}

std::string descriptorName(int descriptor) {
    if (descriptor == STDIN_FILENO) return "the run's standard input";
    if (descriptor == STDOUT_FILENO || descriptor == standardOutput()) return "the run's standard output";
    if (descriptor == STDERR_FILENO) return "the run's standard error";
    return "the run's descriptor " + std::to_string(descriptor);
}

std::string programPath() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    return n > 0 && size_t(n) < sizeof path ? std::string(path, size_t(n)) : std::string();
}

std::vector<std::string> loadedLibraries() {
    struct Found {
        std::vector<std::string> names;
        bool outOfMemory = false;
    } found;
    // Nothing may be thrown through the loader, which holds its lock meanwhile. The program has no
    // name in the list; the kernel's shared object has one but no file.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& found = *static_cast<Found*>(data);
            struct stat st {};
            if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0' || stat(info->dlpi_name, &st) != 0) return 0;
            try {
                found.names.emplace_back(info->dlpi_name);
            } catch (const std::bad_alloc&) {
                found.outOfMemory = true;
                return 1;
            }
            return 0;
        },
        &found);
    if (found.outOfMemory) throw std::bad_alloc();
    return std::move(found.names);
}

} // namespace host
