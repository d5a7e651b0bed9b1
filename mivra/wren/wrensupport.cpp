#include "mivra/wren/wrensupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mivra/core/file.h"
#include "mivra/core/log.h"
#include "mivra/core/outofmemory.h"
#include "mivra/wren/uimodule.h"

namespace mivra {

namespace {

// The VM configuration of the editor.
constexpr size_t kInitialHeapSize = 10 * 1024 * 1024; // the first collection runs past 10 MiB
constexpr size_t kMinHeapSize = 1 * 1024 * 1024;
constexpr int kHeapGrowthPercent = 50;
// Stack values (8 bytes each) a layout script's calls may hold, through fibers too: a runaway
// recursion ends in "Stack overflow." at 2 MiB, tens of thousands of calls deep.
constexpr size_t kScriptStackValues = 256 * 1024;

// The seconds between two looks at the file-backed modules (a check runs once the sum of the
// elapsed times is strictly greater).
constexpr double kScriptCheckInterval = 0.2;

constexpr char kCallText[] = "{\n \nimport \"plugin\" for Plugin\n Plugin.%s()\n}\n";

char* copyText(const char* text) {
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(checkedMalloc(length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// The VM's memory: running out is outOfMemory(), so that inside a ReportOutOfMemory scope (the
// editor being made, a resize, a frame) the script run ends with std::bad_alloc.
void* reallocateForVM(void* memory, size_t newSize, void*) {
    if (newSize == 0) {
        std::free(memory);
        return nullptr;
    }
    return checkedRealloc(memory, newSize);
}

WrenSupport& bridgeOf(WrenVM* vm) { return *static_cast<WrenSupport*>(wrenGetUserData(vm)); }

// The hooks of the configuration; each finds its bridge through the VM's user data.

WrenLoadModuleResult mivra_wrenLoadModule(WrenVM* vm, const char* name) { return bridgeOf(vm).loadModule(vm, name); }

WrenForeignMethodFn mivra_wrenBindForeignMethod(WrenVM*, const char* module, const char* className, bool isStatic,
                                                const char* signature) {
    if (std::strcmp(module, "ui") != 0) return nullptr;
    return wrenUIBindForeignMethod(className, isStatic, signature);
}

WrenForeignClassMethods mivra_wrenBindForeignClass(WrenVM*, const char* module, const char* className) {
    WrenForeignClassMethods methods{};
    if (std::strcmp(module, "ui") == 0 && std::strcmp(className, "Element") == 0)
        methods.allocate = wrenUIElementAllocator();
    return methods;
}

// Each text the VM writes becomes a line of its own.
void mivra_wrenPrint(WrenVM*, const char* text) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
}

void mivra_wrenError(WrenVM*, WrenErrorType type, const char* module, int line, const char* message) {
    if (module == nullptr) module = "";
    if (message == nullptr) message = "";
    switch (type) {
    case WREN_ERROR_COMPILE: debugLogf("%s(%d): Error: %s\n", module, line, message); break;
    case WREN_ERROR_RUNTIME: debugLogf("wren crash: %s\n", message); break;
    case WREN_ERROR_STACK_TRACE: debugLogf("  %s.%s:%d\n", module, message, line); break;
    }
}

bool mivra_wrenDollarOperator(WrenVM* vm) { return bridgeOf(vm).dollarOperator(vm); }

// Forgets the script classes cached in a tree.
void forgetScriptClasses(UIElement* element) {
    element->setScriptClassCache(nullptr);
    element->setScriptClassGeneration(0);
    for (UIElement* child : element->children()) forgetScriptClasses(child);
}

} // namespace

void formatPluginCall(const char* name, char (&text)[kPluginCallTextSize]) {
    std::snprintf(text, kPluginCallTextSize, kCallText, name);
}

WrenSupport::WrenSupport(IUIContext* uiContext) : uiContext_(uiContext) {}

WrenSupport::~WrenSupport() {
    freeVM();
    // A later bridge on the same widgets counts its generations from 1 again.
    if (UIElement* root = uiContext_->getRootElement()) forgetScriptClasses(root);
    for (PreloadedModule& m : preloadedModules_) {
        std::free(m.name);
        std::free(m.source);
    }
    for (FileModule& m : fileModules_) {
        std::free(m.name);
        std::free(m.path);
        std::free(m.text);
    }
}

void WrenSupport::addModuleSource(const char* name, const char* source) {
    preloadedModules_.pushBack(PreloadedModule{copyText(name), copyText(source)});
}

void WrenSupport::addModuleFileForTests(const char* name, const char* path) {
    fileModules_.pushBack(FileModule{copyText(name), copyText(path), nullptr});
}

void WrenSupport::startWrenVM() {
    if (vm_ != nullptr) return;
    WrenConfiguration config;
    wrenInitConfiguration(&config);
    config.loadModuleFn = mivra_wrenLoadModule;
    config.bindForeignMethodFn = mivra_wrenBindForeignMethod;
    config.bindForeignClassFn = mivra_wrenBindForeignClass;
    config.writeFn = mivra_wrenPrint;
    config.errorFn = mivra_wrenError;
    config.dollarOperatorFn = mivra_wrenDollarOperator;
    config.reallocateFn = reallocateForVM;
    config.initialHeapSize = kInitialHeapSize;
    config.minHeapSize = kMinHeapSize;
    config.heapGrowthPercent = kHeapGrowthPercent;
    config.allowSemicolons = 1;
    config.userData = this;
    vm_ = wrenNewVM(&config);
    wrenSetStackLimit(vm_, kScriptStackValues);
    ++vmGeneration_;
    uiModuleCache_ = nullptr;
    widgetsModuleCache_ = nullptr;
    elementClassCache_ = nullptr;
}

void WrenSupport::freeVM() {
    if (vm_ == nullptr) return;
    for (WrenHandle* handle : classRoots_) wrenReleaseHandle(vm_, handle);
    classRoots_.clear();
    rootedClasses_.clear();
    wrenFreeVM(vm_);
    vm_ = nullptr;
    uiModuleCache_ = nullptr;
    widgetsModuleCache_ = nullptr;
    elementClassCache_ = nullptr;
}

bool WrenSupport::reloadScriptsThatChanged() {
    if (scriptRunning_) return false; // the running VM stays
    bool changed = false;
    for (FileModule& m : fileModules_) {
        const Vec<uint8_t> bytes = readFile(m.path);
        if (bytes.data() == nullptr) continue; // unreadable: the module keeps its text
        const char* text = reinterpret_cast<const char*>(bytes.data()); // zero-terminated
        if (m.text != nullptr && std::strcmp(m.text, text) == 0) continue;
        std::free(m.text);
        m.text = copyText(text);
        changed = true;
    }
    if (changed) freeVM();
    startWrenVM();
    return changed;
}

void WrenSupport::runPluginMethod(const char* name) {
    if (scriptRunning_) return; // a layout started by the running script: its own script part is skipped
    reloadScriptsThatChanged();
    char text[kPluginCallTextSize];
    formatPluginCall(name, text);
    scriptRunning_ = true;
    try {
        wrenInterpret(vm_, "", text); // errors have been printed by the error hook
    } catch (...) {
        // Out of memory in the middle of a run: that VM cannot go on, the next run starts a new one.
        scriptRunning_ = false;
        freeVM();
        throw;
    }
    scriptRunning_ = false;
}

void WrenSupport::pollScriptChanges(double dt) {
    if (scriptRunning_ || !std::isfinite(dt)) return; // a bad tick must not stop the checks for good
    timeSinceScriptCheck_ += dt;
    if (!(timeSinceScriptCheck_ > kScriptCheckInterval)) return;
    timeSinceScriptCheck_ = 0;
    if (reloadScriptsThatChanged()) runPluginMethod("reflow");
}

WrenLoadModuleResult WrenSupport::loadModule(WrenVM*, const char* name) {
    WrenLoadModuleResult result{};
    for (const FileModule& m : fileModules_) {
        if (std::strcmp(m.name, name) == 0) {
            result.source = m.text;
            return result;
        }
    }
    for (const PreloadedModule& m : preloadedModules_) {
        if (std::strcmp(m.name, name) == 0) {
            result.source = m.source;
            return result;
        }
    }
    if (std::strcmp(name, "widgets") == 0)
        result.source = widgetModuleSource();
    else if (std::strcmp(name, "ui") == 0)
        result.source = uiModuleSource;
    return result;
}

} // namespace mivra
