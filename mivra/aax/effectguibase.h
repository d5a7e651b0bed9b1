#pragma once
// `AAX_CEffectGUI`: the base of an AAX editor object, the host object that shows the plug-in's
// editor in a view the host provides.
//
// At Initialize it wraps the host's controller and transport and keeps the plug-in's
// effect-parameters interface, which the host context answers; then it runs
// `CreateViewContents`. When the host hands over a view container, the base wraps it and runs
// `CreateViewContainer`; when the host takes it back (null), `DeleteViewContainer`. The plug-in
// supplies those three and the editor size.

#include "mivra/aax/acf.h"
#include "mivra/aax/wrappers.h"

namespace mivra {

class AAX_CEffectGUI : public CACFUnknown, public AAX_IACFEffectGUI {
public:
    AAX_Result QueryInterface(const acfIID& iid, void** out) override { return CACFUnknown::QueryInterface(iid, out); }
    uint32_t AddRef() override { return CACFUnknown::AddRef(); }
    uint32_t Release() override { return CACFUnknown::Release(); }

    AAX_Result Initialize(IACFUnknown* hostContext) override;
    AAX_Result Uninitialize() override;
    AAX_Result NotificationReceived(AAX_CTypeID, const void*, uint32_t) override { return kAAXSuccess; }
    AAX_Result SetViewContainer(IACFUnknown* container) override;
    AAX_Result Draw(AAX_Rect*) override { return kAAXSuccess; }
    AAX_Result TimerWakeup() override { return kAAXSuccess; }
    AAX_Result ParameterUpdated(AAX_CParamID) override { return kAAXSuccess; }
    AAX_Result GetCustomLabel(AAX_CTypeID, AAX_IString*) const override { return kAAXNullObject; }
    AAX_Result SetControlHighlightInfo(AAX_CParamID, bool, int32_t) override { return kAAXSuccess; }

    virtual AAX_Result CreateViewContents() = 0;
    virtual AAX_Result CreateViewContainer() = 0;
    virtual AAX_Result DeleteViewContainer() = 0;

    AAX_Result InternalQueryInterface(const acfIID& iid, void** out) override;
    // A host that drops its last reference while a view is shown still gets it closed.
    void FinalRelease() override { Uninitialize(); }

protected:
    explicit AAX_CEffectGUI(IACFUnknown* outer) : CACFUnknown(outer) {}
    ~AAX_CEffectGUI() { dropHostInterfaces(); }

    // The plug-in's effect-parameters interface as the host context answers it (null before
    // Initialize).
    AAX_IACFEffectParameters* GetEffectParameters() const { return effectParameters_; }
    // The host's view container while one is set, else null.
    AAX_IViewContainer* GetViewContainer() const { return viewContainer_; }
    AAX_VController* GetController() const { return controller_; }
    AAX_VTransport* GetTransport() const { return transport_; }

private:
    void dropHostInterfaces();

    AAX_VController* controller_ = nullptr;
    AAX_IACFEffectParameters* effectParameters_ = nullptr;
    AAX_VViewContainer* viewContainer_ = nullptr;
    AAX_VTransport* transport_ = nullptr;
};

} // namespace mivra
