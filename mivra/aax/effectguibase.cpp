/*
 * Implements the editor base's life cycle. Initialize wraps the host's interfaces and runs
 * `CreateViewContents`. `SetViewContainer` swaps the wrapped container around the plug-in's
 * `DeleteViewContainer` and `CreateViewContainer`. Uninitialize takes back any view before the
 * host interfaces go.
 */
#include "mivra/aax/effectguibase.h"

#include "mivra/core/nogc.h"

namespace mivra {

AAX_Result AAX_CEffectGUI::Initialize(IACFUnknown* hostContext) {
    if (hostContext == nullptr) return kAAXNotInitialized;
    // Frees what an earlier Initialize wrapped, so a repeated Initialize does not leak the old
    // wrappers.
    dropHostInterfaces();
    controller_ = mallocNew<AAX_VController>(hostContext);
    effectParameters_ = acfQuery<AAX_IACFEffectParameters>(hostContext, IID_IACFEffectParameters);
    transport_ = mallocNew<AAX_VTransport>(hostContext);
    return CreateViewContents();
}

AAX_Result AAX_CEffectGUI::Uninitialize() {
    // Freeing the container through `dropHostInterfaces` alone would skip the plug-in's
    // `DeleteViewContainer`, leaving its editor open in a view the host no longer provides.
    if (viewContainer_ != nullptr) SetViewContainer(nullptr);
    dropHostInterfaces();
    return kAAXSuccess;
}

// A new container replaces one still set: the old view is closed first, so that the editor never
// has two windows.
AAX_Result AAX_CEffectGUI::SetViewContainer(IACFUnknown* container) {
    if (viewContainer_ != nullptr) {
        AAX_VViewContainer* old = viewContainer_;
        // Cleared before the call, so the plug-in's `DeleteViewContainer` already sees
        // `GetViewContainer()` as null.
        viewContainer_ = nullptr;
        DeleteViewContainer();
        destroyFree(old);
    }
    if (container == nullptr) return kAAXSuccess;
    viewContainer_ = mallocNew<AAX_VViewContainer>(container);
    return CreateViewContainer();
}

AAX_Result AAX_CEffectGUI::InternalQueryInterface(const acfIID& iid, void** out) {
    if (out != nullptr && iid == IID_IACFEffectGUI) {
        // The cast picks the `AAX_IACFEffectGUI` base, whose table the host expects, not the
        // `CACFUnknown` base.
        AAX_IACFEffectGUI* table = this;
        table->AddRef();
        *out = table;
        return kAAXSuccess;
    }
    return CACFUnknown::InternalQueryInterface(iid, out);
}

void AAX_CEffectGUI::dropHostInterfaces() {
    destroyFree(controller_);
    destroyFree(viewContainer_);
    destroyFree(transport_);
    controller_ = nullptr;
    viewContainer_ = nullptr;
    transport_ = nullptr;
    acfRelease(effectParameters_);
}

} // namespace mivra
