// CFBundle and CFURL. A bundle is a folder: the main bundle is the folder of the running
// program (a program that is not itself inside a bundle, as on macOS), others are the folders a
// host registered by identifier. Bundles live as long as the process; URLs are ordinary objects
// that hold a file-system path.

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/standin/corefoundation/object.h"

struct CFURLObject : standin::CFObject {
    explicit CFURLObject(std::string path) : CFObject(standin::kTypeURL), path(std::move(path)) {}

    bool equals(const CFObject& other) const override { return path == static_cast<const CFURLObject&>(other).path; }
    CFHashCode hash() const override { return CFHashCode(std::hash<std::string>{}(path)); }
    std::string describe() const override { return "file://" + path + "/"; }

    const std::string path;
};

struct CFBundleObject : standin::CFObject {
    explicit CFBundleObject(std::string path) : CFObject(standin::kTypeBundle, /*immortal=*/true), path(std::move(path)) {}

    std::string describe() const override { return "CFBundle <" + path + ">"; }

    std::string path;
};

namespace {

std::mutex registryMutex;

std::map<std::string, CFBundleObject*>& registeredBundles() {
    static auto* bundles = new std::map<std::string, CFBundleObject*>; // lives until the process ends
    return *bundles;
}

std::string programFolder() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "/";
    std::string program(path, size_t(n));
    size_t slash = program.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : program.substr(0, slash);
}

bool isFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

const CFBundleObject& bundleOf(CFBundleRef bundle, const char* caller) {
    return standin::objectAs<CFBundleObject>(bundle, standin::kTypeBundle, caller);
}

} // namespace

CFTypeID CFBundleGetTypeID(void) {
    return standin::kTypeBundle;
}

CFTypeID CFURLGetTypeID(void) {
    return standin::kTypeURL;
}

CFBundleRef CFBundleGetMainBundle(void) {
    static CFBundleObject* const mainBundle = new CFBundleObject(programFolder());
    return mainBundle;
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID) {
    char identifier[1024];
    if (!CFStringGetCString(bundleID, identifier, sizeof identifier, kCFStringEncodingUTF8)) return nullptr;
    std::lock_guard<std::mutex> lock(registryMutex);
    auto found = registeredBundles().find(identifier);
    return found == registeredBundles().end() ? nullptr : found->second;
}

void StandinCFBundleRegister(const char* identifier, const char* path) {
    std::lock_guard<std::mutex> lock(registryMutex);
    CFBundleObject*& bundle = registeredBundles()[identifier];
    if (bundle == nullptr) bundle = new CFBundleObject(path);
    else bundle->path = path;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
    std::lock_guard<std::mutex> lock(registryMutex);
    return new CFURLObject(bundleOf(bundle, "CFBundleCopyBundleURL").path);
}

// A bundle with a Contents folder keeps its resources in Contents/Resources; a flat bundle
// (a plain folder) is its own resources folder.
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        path = bundleOf(bundle, "CFBundleCopyResourcesDirectoryURL").path;
    }
    if (isFolder(path + "/Contents")) path += "/Contents/Resources";
    return new CFURLObject(path);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen) {
    const auto& u = standin::objectAs<CFURLObject>(url, standin::kTypeURL, "CFURLGetFileSystemRepresentation");
    if (buffer == nullptr || maxBufLen <= 0 || CFIndex(u.path.size()) >= maxBufLen) return false;
    std::memcpy(buffer, u.path.c_str(), u.path.size() + 1);
    return true;
}
