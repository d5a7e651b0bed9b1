#pragma once
// `WrenSupport`: the bridge between an editor and its scripting VM. It owns the VM, the source
// texts of the script modules, the registry of script-visible widget classes and the generated
// text of module "widgets"; it supplies the VM's module loader, binders, printers and the host
// side of the `$` operator, and runs the static methods of the layout script's class `Plugin`.
//
// Modules are looked up in this order: file-backed modules, modules given in memory, then the
// generated "widgets" and the built-in "ui"; so a module of either name given by the editor
// takes the place of the built-in one, and the `$` operator checks the shape of what it finds.
// A file-backed module changed on disk restarts the VM (a new generation); nothing of an earlier
// VM is used after that: the caches here are cleared and the class cached in each widget is
// stale by its generation number.
//
// Everything runs on the host's main thread. A script that makes the editor lay itself out
// (moving the root reflows it) would run a script method inside a running one: while a script
// runs, `runPluginMethod` does nothing.

#include <cstdint>

#include "mivra/core/vec.h"
#include "mivra/gui/context.h"
#include "mivra/gui/element.h"
#include "mivra/wren/scriptexport.h"
#include "wren/include/wren.h"
#include "wren/include/wren_internal.h"

namespace mivra {

// The call text that runs static method `name` of class `Plugin` (module "plugin") from the
// module with the empty name: five lines, 44 characters besides the name, formatted into
// kPluginCallTextSize bytes (a name beyond 147 characters is cut).
constexpr size_t kPluginCallTextSize = 192;
void formatPluginCall(const char* name, char (&text)[kPluginCallTextSize]);

class WrenSupport {
public:
    explicit WrenSupport(IUIContext* uiContext);
    WrenSupport(const WrenSupport&) = delete;
    WrenSupport& operator=(const WrenSupport&) = delete;
    // Frees the VM and everything it allocated, the module texts and the registry, and forgets
    // the script classes cached in the editor's widgets.
    ~WrenSupport();

    // Adds a module whose source is given in memory (both texts are copied). An entry of the
    // same name added earlier is the one found.
    void addModuleSource(const char* name, const char* source);
    // Adds a module backed by the file at `path`, read at the next reload. The editor backs no
    // module by a file; tests do.
    void addModuleFileForTests(const char* name, const char* path);

    // Creates the VM unless one exists.
    void startWrenVM();
    // Re-reads the file-backed modules; restarts the VM when one changed and says so. Always
    // leaves a VM running.
    bool reloadScriptsThatChanged();
    // Runs the static method `name` of class `Plugin` of module "plugin"; errors are printed.
    // Does nothing while a script runs.
    void runPluginMethod(const char* name);
    // Accumulates the elapsed seconds; past 0.2 s, looks for changed files and reflows after a
    // restart.
    void pollScriptChanges(double dt);

    // The source of module `name`, or none.
    WrenLoadModuleResult loadModule(WrenVM* vm, const char* name);

    // Registers widget class T for scripts, once (see scriptexport.h for the declaration).
    template <typename T>
    void registerUIElementClass() {
        exports_.registerClass<T>();
    }
    const ScriptExportRegistry& exports() const { return exports_; }
    ScriptExportRegistry& exports() { return exports_; }

    // Rebuilds the text of module "widgets" from the registry; valid until the next call.
    const char* widgetModuleSource();
    // The script class for `element`: the generated class of its exact run-time class, else
    // "UIElement" of module "ui"; null when the module has no such class. Needs both module
    // caches set and two VM slots (it runs inside the `$` operator).
    wren::ObjClass* getWrenClassForThisUIELement(UIElement* element);
    // The host side of `$`: slot 0 holds the receiver, then the result. False when it has set
    // the fiber's error.
    bool dollarOperator(WrenVM* vm);

    WrenVM* vm() const { return vm_; }
    IUIContext* uiContext() const { return uiContext_; }
    uint32_t vmGeneration() const { return vmGeneration_; }
    bool isScriptRunning() const { return scriptRunning_; }

private:
    struct PreloadedModule {
        char* name;
        char* source;
    };
    struct FileModule {
        char* name;
        char* path;
        char* text; // null until read once
    };

    // Frees the VM (its class roots first) and clears the caches that point into it.
    void freeVM();
    // The class variable `name` of `module` into `slot`, kept alive for the VM's life; null when
    // the module has no such variable or it holds no class.
    wren::ObjClass* moduleClass(WrenVM* vm, wren::ObjModule* module, const char* name, int slot);
    // Fails the `$` operator with `message`.
    bool fail(WrenVM* vm, const char* message);

    WrenVM* vm_ = nullptr;
    IUIContext* uiContext_;
    double timeSinceScriptCheck_ = 0;
    Vec<PreloadedModule> preloadedModules_;
    Vec<FileModule> fileModules_;
    ScriptExportRegistry exports_; // the class registry and its Bloom mask
    Vec<char> widgetsSource_;
    uint32_t vmGeneration_ = 0;
    wren::ObjModule* uiModuleCache_ = nullptr;
    wren::ObjModule* widgetsModuleCache_ = nullptr;
    wren::ObjClass* elementClassCache_ = nullptr;
    // Handles that keep every class cached here or in a widget alive while the VM runs: a
    // module variable may be reassigned by a script, and the class would otherwise be freed.
    Vec<wren::ObjClass*> rootedClasses_;
    Vec<WrenHandle*> classRoots_;
    bool scriptRunning_ = false;
};

} // namespace mivra
