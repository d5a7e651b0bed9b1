// The host side of the `$` operator: from a widget id to an object of the widget's script class,
// made without running a constructor, whose field `_e` is an `Element` bound to the widget.
//
// The modules "ui" and "widgets" and class `Element` are found once per VM; each widget keeps
// its script class with the VM generation it was found in. What the modules hold is checked
// before use, since an editor (or a test) may supply modules of those names itself: the class
// must be a plain class with a field to hold the `Element`, and `Element` a foreign class.
#include <cstring>
#include <typeinfo>

#include "mivra/wren/wrensupport.h"

namespace mivra {

namespace {

constexpr const char* kCannotCreate = "cannot create a IUElement from operator $";

// The slot the class lookups use beside the receiver's.
constexpr int kLookupSlot = 1;

} // namespace

bool WrenSupport::fail(WrenVM* vm, const char* message) {
    wrenSetFiberError(vm, message, std::strlen(message));
    return false;
}

wren::ObjClass* WrenSupport::moduleClass(WrenVM* vm, wren::ObjModule* module, const char* name, int slot) {
    if (!wrenGetModuleVariable(vm, module, name, slot)) return nullptr;
    wren::ObjClass* cls = wrenGetSlotClass(vm, slot);
    if (cls != nullptr && rootedClasses_.find(cls) < 0) {
        rootedClasses_.pushBack(cls);
        classRoots_.pushBack(wrenGetSlotHandle(vm, slot));
    }
    return cls;
}

wren::ObjClass* WrenSupport::getWrenClassForThisUIELement(UIElement* element) {
    if (element->scriptClassCache() != nullptr && element->scriptClassGeneration() == vmGeneration_)
        return static_cast<wren::ObjClass*>(element->scriptClassCache());
    // The exact run-time class: a subclass of an exported class that is not exported itself
    // gets the plain UIElement.
    const std::type_info& type = typeid(*element);
    const ScriptExportClass* exported = nullptr;
    for (const ScriptExportClass* c : exports_.classes()) {
        if (c->concreteClassInfo() == type) {
            exported = c;
            break;
        }
    }
    wren::ObjClass* cls = exported != nullptr
                              ? moduleClass(vm_, widgetsModuleCache_, exported->wrenClassNameZ(), kLookupSlot)
                              : moduleClass(vm_, uiModuleCache_, "UIElement", kLookupSlot);
    element->setScriptClassCache(cls);
    element->setScriptClassGeneration(vmGeneration_);
    return cls;
}

bool WrenSupport::dollarOperator(WrenVM* vm) {
    if (wrenGetSlotType(vm, 0) != WREN_TYPE_STRING) {
        wrenSetSlotNull(vm, 0);
        return true;
    }
    // The lookup comes first: an unknown id is null even before any module is imported. An id
    // with a zero byte inside is no widget's.
    int length = 0;
    const char* id = wrenGetSlotBytes(vm, 0, &length);
    UIElement* element = std::strlen(id) == size_t(length) ? uiContext_->getElementById(id) : nullptr;
    if (element == nullptr) {
        wrenSetSlotNull(vm, 0);
        return true;
    }
    if (uiModuleCache_ == nullptr) {
        uiModuleCache_ = wrenFindModule(vm, "ui");
        if (uiModuleCache_ == nullptr) return fail(vm, "module \"ui\" is not imported");
    }
    if (widgetsModuleCache_ == nullptr) {
        widgetsModuleCache_ = wrenFindModule(vm, "widgets");
        if (widgetsModuleCache_ == nullptr) return fail(vm, "module \"widgets\" is not imported");
    }
    wrenEnsureSlots(vm, kLookupSlot + 1);
    wren::ObjClass* cls = getWrenClassForThisUIELement(element);
    if (elementClassCache_ == nullptr) elementClassCache_ = moduleClass(vm, uiModuleCache_, "Element", kLookupSlot);
    if (cls == nullptr || wrenClassIsForeign(cls) || wrenClassFieldCount(cls) < 1 || elementClassCache_ == nullptr ||
        !wrenClassIsForeign(elementClassCache_))
        return fail(vm, kCannotCreate);

    // The instance stays reachable in slot 0 while the Element is allocated.
    wrenSetSlotNewInstance(vm, 0, cls);
    void* payload = wrenSetSlotNewForeignOfClass(vm, kLookupSlot, elementClassCache_, sizeof(UIElement*));
    std::memcpy(payload, &element, sizeof element);
    wrenSetInstanceField(vm, 0, 0, kLookupSlot);
    return true;
}

} // namespace mivra
