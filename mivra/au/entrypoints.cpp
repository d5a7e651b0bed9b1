// The library's only exported symbols: the two ways an Audio Unit host opens the plug-in.
// Nothing runs at load; the frameworks are bound at the first call.

#include "mivra/au/entrypoints.h"

#include "mivra/au/audiocomponentdispatch.h"
#include "mivra/au/client.h"
#include "mivra/au/componentparams.h"
#include "mivra/au/pluginclient.h"
#include "mivra/core/fpcontrol.h"
#include "mivra/core/nogc.h"
#include "platform/carbon/audiounit.h"
#include "platform/carbon/corefoundation.h"
#include "platform/carbon/coreservices.h"

namespace mivra {
namespace {

void acquireFrameworks() {
    platform::acquireCoreFoundationFunctions();
    platform::acquireCoreServicesFunctions();
    platform::acquireAudioUnitFunctions();
    platform::acquireAudioToolboxFunctions();
}

} // namespace

OSStatus audioUnitEntryPoint(void* storage, ComponentParameters* params) {
    auto* adapter = static_cast<AUClient*>(storage);
    // Render first, and outside the floating-point scope (render keeps its own).
    if (params->what == kAudioUnitRenderSelect) {
        if (adapter == nullptr) return badComponentInstance;
        ComponentWords w{params};
        return adapter->render(w.pointer<const AudioTimeStamp*>(2), w.u32(3), w.u32(4), w.pointer<AudioBufferList*>(5));
    }
    FPStateGuard fpState;
    switch (params->what) {
    case kComponentOpenSelect: {
        acquireFrameworks();
        auto instance = ComponentWords{params}.pointer<ComponentInstance>(1);
        AUClient* created = mallocNew<AUClient>(createPluginClient(), instance, nullptr);
        platform::SetComponentInstanceStorage(instance, reinterpret_cast<Handle>(created));
        return 0;
    }
    case kComponentCloseSelect:
        destroyFree(adapter);
        return 0;
    default:
        if (adapter == nullptr) return badComponentInstance;
        return adapter->dispatcher(params->what, params);
    }
}

} // namespace mivra

MIVRA_EXPORT AudioComponentPlugInInterface* mivraAUComponentFactoryFunction(const AudioComponentDescription*) {
    mivra::FPStateGuard fpState;
    mivra::acquireFrameworks();
    return &mivra::newPlugInInstance()->iface;
}

MIVRA_EXPORT OSStatus mivraAUEntryPoint(ComponentParameters* params, void* storage) {
    return mivra::audioUnitEntryPoint(storage, params);
}
