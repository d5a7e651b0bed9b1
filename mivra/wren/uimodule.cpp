// The host functions of module "ui". Slot 0 holds the receiver (class `UI` for the size getters,
// an `Element` otherwise), the arguments follow; a method without a result leaves the receiver in
// slot 0.
//
// Values of the wrong type are ignored, as the module's setters promise. Numbers that have no
// integer value (not finite, or beyond 32 bits once truncated) are ignored too, so that nothing
// undefined is ever stored. Calls that the module and the generated classes never make, but a
// script calling the underscore methods itself can (an Element bound to no widget, indices
// outside the registry, a widget that is not of the class named, the accessor of another kind,
// a channel outside 0..3, an id that is not a string), raise a runtime error naming the problem.
#include "mivra/wren/uimodule.h"

#include <cstdio>
#include <cstring>

#include "mivra/wren/wrensupport.h"

namespace mivra {

namespace {

WrenSupport& bridgeOf(WrenVM* vm) { return *static_cast<WrenSupport*>(wrenGetUserData(vm)); }

// Ends the method with a runtime error.
void raise(WrenVM* vm, const char* message) {
    wrenSetSlotString(vm, 0, message);
    wrenAbortFiber(vm, 0);
}

template <typename... Args>
void raisef(WrenVM* vm, const char* format, Args... args) {
    char message[192];
    std::snprintf(message, sizeof message, format, args...);
    raise(vm, message);
}

bool isNumber(WrenVM* vm, int slot) { return wrenGetSlotType(vm, slot) == WREN_TYPE_NUM; }

// The number in `slot` truncated toward zero, when it is a number with a 32-bit truncation.
bool truncatedInt(WrenVM* vm, int slot, int32_t* out) {
    return isNumber(vm, slot) && truncateScriptNumber(wrenGetSlotDouble(vm, slot), out);
}

// The payload of the Element in slot 0; null (error raised) when there is none.
UIElement** elementPayload(WrenVM* vm) {
    if (wrenGetSlotType(vm, 0) != WREN_TYPE_FOREIGN) {
        raise(vm, "Element methods need an Element.");
        return nullptr;
    }
    return static_cast<UIElement**>(wrenGetSlotForeign(vm, 0));
}

// The widget the receiver is bound to; null (error raised) when there is none.
UIElement* boundWidget(WrenVM* vm) {
    UIElement** payload = elementPayload(vm);
    if (payload == nullptr) return nullptr;
    if (*payload == nullptr) raise(vm, "Element is bound to no widget.");
    return *payload;
}

// A class or property index in `slot`: a number whose truncation lies in [0, count).
bool index(WrenVM* vm, int slot, size_t count, const char* what, size_t* out) {
    if (!isNumber(vm, slot)) {
        raisef(vm, "%s must be a number.", what);
        return false;
    }
    const double v = wrenGetSlotDouble(vm, slot);
    if (!(v > -1 && v < double(count))) {
        raisef(vm, "%s %g is out of range.", what, v);
        return false;
    }
    *out = size_t(v);
    return true;
}

// The property that `nclass` (slot 1) and `nth` (slot 2) name, on the bound widget.
struct PropertyAccess {
    UIElement* widget;
    const ScriptExportClass* exported;
    const ScriptPropertyDesc* desc;
    void* field;
};

bool findProperty(WrenVM* vm, bool colour, PropertyAccess* access) {
    UIElement* widget = boundWidget(vm);
    if (widget == nullptr) return false;
    const ScriptExportRegistry& registry = bridgeOf(vm).exports();
    size_t nclass = 0, nth = 0;
    if (!index(vm, 1, registry.size(), "Class index", &nclass)) return false;
    const ScriptExportClass& exported = registry[nclass];
    if (!index(vm, 2, exported.properties().size(), "Property index", &nth)) return false;
    const ScriptPropertyDesc& desc = exported.properties()[nth];
    if (!exported.describes(*widget)) {
        raisef(vm, "Widget '%s' is not a %s.", widget->id(), exported.wrenClassNameZ());
        return false;
    }
    if ((desc.kind == ScriptPropertyKind::rgba) != colour) {
        raisef(vm, "Property %.*s of %s is of kind %s: use %s.", int(desc.name.size()), desc.name.data(),
               exported.wrenClassNameZ(), scriptPropertyKindName(desc.kind),
               colour ? "setProp_ and getProp_" : "setPropRGBA_ and getPropRGBA_");
        return false;
    }
    *access = PropertyAccess{widget, &exported, &desc, desc.field(widget)};
    return true;
}

void uiWidth(WrenVM* vm) { wrenSetSlotDouble(vm, 0, bridgeOf(vm).uiContext()->getUISizeInPixelsUser().x); }
void uiHeight(WrenVM* vm) { wrenSetSlotDouble(vm, 0, bridgeOf(vm).uiContext()->getUISizeInPixelsUser().y); }
void uiDefaultWidth(WrenVM* vm) { wrenSetSlotDouble(vm, 0, bridgeOf(vm).uiContext()->getDefaultUIWidth()); }
void uiDefaultHeight(WrenVM* vm) { wrenSetSlotDouble(vm, 0, bridgeOf(vm).uiContext()->getDefaultUIHeight()); }

void elementAllocate(WrenVM* vm) {
    void* payload = wrenSetSlotNewForeign(vm, 0, 0, sizeof(UIElement*));
    std::memset(payload, 0, sizeof(UIElement*));
}

void elementFindIdAndBecomeThat(WrenVM* vm) {
    UIElement** payload = elementPayload(vm);
    if (payload == nullptr) return;
    if (wrenGetSlotType(vm, 1) != WREN_TYPE_STRING) return raise(vm, "Element id must be a string.");
    int length = 0;
    const char* id = wrenGetSlotBytes(vm, 1, &length);
    // An id with a zero byte inside is no widget's.
    *payload = std::strlen(id) == size_t(length) ? bridgeOf(vm).uiContext()->getElementById(id) : nullptr;
}

// Sizes in 64 bits: a rectangle may span more than the int range.
void elementWidth(WrenVM* vm) {
    if (UIElement* widget = boundWidget(vm)) {
        const box2i p = widget->position();
        wrenSetSlotDouble(vm, 0, double(int64_t(p.maxX) - p.minX));
    }
}

void elementHeight(WrenVM* vm) {
    if (UIElement* widget = boundWidget(vm)) {
        const box2i p = widget->position();
        wrenSetSlotDouble(vm, 0, double(int64_t(p.maxY) - p.minY));
    }
}

// Truncated x, y, width and height; ignored unless all four are numbers with a 32-bit
// truncation, the size is not negative and the far edges fit in 32 bits.
void elementSetPosition(WrenVM* vm) {
    UIElement* widget = boundWidget(vm);
    if (widget == nullptr) return;
    int32_t x, y, w, h;
    if (!truncatedInt(vm, 1, &x) || !truncatedInt(vm, 2, &y) || !truncatedInt(vm, 3, &w) || !truncatedInt(vm, 4, &h))
        return;
    if (w < 0 || h < 0) return;
    const int64_t maxX = int64_t(x) + w, maxY = int64_t(y) + h;
    if (maxX > INT32_MAX || maxY > INT32_MAX) return;
    widget->setPosition(box2i(x, y, int32_t(maxX), int32_t(maxY))); // an equal rectangle changes nothing
}

void elementSetVisibility(WrenVM* vm) {
    UIElement* widget = boundWidget(vm);
    if (widget == nullptr || wrenGetSlotType(vm, 1) != WREN_TYPE_BOOL) return;
    widget->setVisibility(wrenGetSlotBool(vm, 1));
}

void elementSetZOrder(WrenVM* vm) {
    UIElement* widget = boundWidget(vm);
    if (widget == nullptr || !isNumber(vm, 1)) return;
    const double z = wrenGetSlotDouble(vm, 1);
    if (!(z >= -2147483648.0 && z <= 2147483647.0)) return; // not-a-number fails both
    widget->setZOrder(int32_t(z));
}

void markIfChanged(UIElement* widget, ScriptWrite write) {
    if (write == ScriptWrite::changed) widget->setDirtyWhole(UILayer::byFlags);
}

void elementSetProperty(WrenVM* vm) {
    PropertyAccess a;
    if (!findProperty(vm, false, &a)) return;
    const WrenType type = wrenGetSlotType(vm, 3);
    if (a.desc->kind == ScriptPropertyKind::boolean) {
        if (type == WREN_TYPE_BOOL) markIfChanged(a.widget, writeScriptBool(a.field, wrenGetSlotBool(vm, 3)));
    } else if (type == WREN_TYPE_NUM) {
        markIfChanged(a.widget, writeScriptNumber(a.desc->kind, a.field, wrenGetSlotDouble(vm, 3)));
    }
}

void elementSetPropertyRGBA(WrenVM* vm) {
    PropertyAccess a;
    if (!findProperty(vm, true, &a)) return;
    double components[4];
    for (int i = 0; i < 4; ++i) {
        if (!isNumber(vm, 3 + i)) return;
        components[i] = wrenGetSlotDouble(vm, 3 + i);
    }
    markIfChanged(a.widget, writeScriptRGBA(a.field, components));
}

void elementGetProperty(WrenVM* vm) {
    PropertyAccess a;
    if (!findProperty(vm, false, &a)) return;
    if (a.desc->kind == ScriptPropertyKind::boolean)
        wrenSetSlotBool(vm, 0, readScriptBool(a.field));
    else
        wrenSetSlotDouble(vm, 0, readScriptNumber(a.desc->kind, a.field));
}

void elementGetPropertyRGBA(WrenVM* vm) {
    PropertyAccess a;
    size_t channel = 0;
    if (!findProperty(vm, true, &a) || !index(vm, 3, 4, "Colour channel", &channel)) return;
    wrenSetSlotDouble(vm, 0, readScriptRGBAChannel(a.field, int(channel)));
}

struct Binding {
    const char* className;
    bool staticOnly; // the UI getters; the Element methods bind whatever the static flag
    const char* signature;
    WrenForeignMethodFn function;
};

constexpr Binding kBindings[] = {
    {"UI", true, "width", uiWidth},
    {"UI", true, "height", uiHeight},
    {"UI", true, "defaultWidth", uiDefaultWidth},
    {"UI", true, "defaultHeight", uiDefaultHeight},
    {"Element", false, "width", elementWidth},
    {"Element", false, "height", elementHeight},
    {"Element", false, "setPosition_(_,_,_,_)", elementSetPosition},
    {"Element", false, "setVisibility_(_)", elementSetVisibility},
    {"Element", false, "setZOrder_(_)", elementSetZOrder},
    {"Element", false, "findIdAndBecomeThat_(_)", elementFindIdAndBecomeThat},
    {"Element", false, "setProp_(_,_,_)", elementSetProperty},
    {"Element", false, "setPropRGBA_(_,_,_,_,_,_)", elementSetPropertyRGBA},
    {"Element", false, "getProp_(_,_)", elementGetProperty},
    {"Element", false, "getPropRGBA_(_,_,_)", elementGetPropertyRGBA},
};

} // namespace

WrenForeignMethodFn wrenUIBindForeignMethod(const char* className, bool isStatic, const char* signature) {
    for (const Binding& b : kBindings) {
        if (std::strcmp(b.className, className) == 0 && std::strcmp(b.signature, signature) == 0 &&
            (!b.staticOnly || isStatic))
            return b.function;
    }
    return nullptr;
}

WrenForeignMethodFn wrenUIElementAllocator() { return elementAllocate; }

} // namespace mivra
