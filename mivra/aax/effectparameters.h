#pragma once
// `AAX_CEffectParameters`: the base of an effect-parameters object, the object through which an
// AAX host reads and writes parameters and saved state.
//
// It answers the three versions of the effect-parameters interface with one table, implements the
// operations that every plug-in answers alike, and at Initialize wraps the host's controller,
// automation delegate and transport, then runs the plug-in's `EffectInit`. The plug-in supplies
// everything else.
//
// The base takes the interface it answers with as a template argument: a plug-in that appends
// operations of its own to the interface names the extended interface, and the object then
// carries that one table rather than two copies of the effect-parameters table.
//
// Class slots, in order: the nine of `CACFUnknown`, then Initialize, Uninitialize,
// NotificationReceived, GenerateCoefficients, TimerWakeup, GetCurveData, GetCurveDataMeterIds,
// GetCurveDataDisplayRange, GetCustomData, SetCustomData, DoMIDITransfers, UpdateMIDINodes,
// UpdateControlMIDINodes, RenderAudio_Hybrid, EffectInit, EffectUninit.

#include <type_traits>

#include "mivra/aax/acf.h"
#include "mivra/aax/wrappers.h"
#include "mivra/core/nogc.h"

namespace mivra {

template <typename Interface>
class AAX_CEffectParametersOf : public CACFUnknown, public Interface {
    static_assert(std::is_base_of_v<AAX_IACFEffectParameters_V3, Interface>);

public:
    AAX_Result QueryInterface(const acfIID& iid, void** out) override { return CACFUnknown::QueryInterface(iid, out); }
    uint32_t AddRef() override { return CACFUnknown::AddRef(); }
    uint32_t Release() override { return CACFUnknown::Release(); }

    AAX_Result Initialize(IACFUnknown* hostContext) override {
        dropWrappers();
        controller_ = mallocNew<AAX_VController>(hostContext);
        automationDelegate_ = mallocNew<AAX_VAutomationDelegate>(hostContext);
        transport_ = mallocNew<AAX_VTransport>(hostContext);
        return EffectInit();
    }
    AAX_Result Uninitialize() override {
        if (controller_ == nullptr) return kAAXSuccess; // never initialised, or already undone
        AAX_Result result = EffectUninit();
        dropWrappers();
        return result;
    }
    AAX_Result NotificationReceived(AAX_CTypeID, const void*, uint32_t) override { return kAAXSuccess; }
    AAX_Result GenerateCoefficients() override { return kAAXSuccess; }
    AAX_Result TimerWakeup() override { return kAAXSuccess; }
    AAX_Result GetCurveData(AAX_CTypeID, const float*, uint32_t, float*) const override { return kAAXUnimplemented; }
    AAX_Result GetCurveDataMeterIds(AAX_CTypeID, uint32_t*, uint32_t*) const override { return kAAXUnimplemented; }
    AAX_Result GetCurveDataDisplayRange(AAX_CTypeID, float*, float*, float*, float*) const override {
        return kAAXUnimplemented;
    }
    AAX_Result GetCustomData(AAX_CTypeID, uint32_t, void*, uint32_t* sizeWritten) const override {
        if (sizeWritten != nullptr) *sizeWritten = 0;
        return kAAXSuccess;
    }
    AAX_Result SetCustomData(AAX_CTypeID, uint32_t, const void*) override { return kAAXSuccess; }
    AAX_Result DoMIDITransfers() override { return kAAXSuccess; }
    AAX_Result UpdateMIDINodes(int32_t, AAX_CMidiPacket&) override { return kAAXSuccess; }
    AAX_Result UpdateControlMIDINodes(AAX_CTypeID, AAX_CMidiPacket&) override { return kAAXSuccess; }
    AAX_Result RenderAudio_Hybrid(AAX_SHybridRenderInfo*) override { return kAAXUnimplemented; }

    // The plug-in's part of Initialize and Uninitialize.
    virtual AAX_Result EffectInit() = 0;
    virtual AAX_Result EffectUninit() = 0;

    AAX_Result InternalQueryInterface(const acfIID& iid, void** out) override {
        if (out != nullptr &&
            (iid == IID_IACFEffectParameters || iid == IID_IACFEffectParameters_V2 || iid == IID_IACFEffectParameters_V3)) {
            Interface* table = this;
            table->AddRef();
            *out = table;
            return kAAXSuccess;
        }
        return CACFUnknown::InternalQueryInterface(iid, out);
    }

    // A host that drops its last reference without Uninitialize still gets its registrations
    // undone.
    void FinalRelease() override { Uninitialize(); }

    // The host's interfaces, between Initialize and Uninitialize (null otherwise).
    AAX_VController* controller() const { return controller_; }
    AAX_VAutomationDelegate* automationDelegate() const { return automationDelegate_; }
    AAX_VTransport* transport() const { return transport_; }

protected:
    explicit AAX_CEffectParametersOf(IACFUnknown* outer) : CACFUnknown(outer) {}
    ~AAX_CEffectParametersOf() { dropWrappers(); }

private:
    void dropWrappers() {
        destroyFree(controller_);
        destroyFree(automationDelegate_);
        destroyFree(transport_);
        controller_ = nullptr;
        automationDelegate_ = nullptr;
        transport_ = nullptr;
    }

    AAX_VController* controller_ = nullptr;
    AAX_VAutomationDelegate* automationDelegate_ = nullptr;
    AAX_VTransport* transport_ = nullptr;
};

using AAX_CEffectParameters = AAX_CEffectParametersOf<AAX_IACFEffectParameters_V3>;

} // namespace mivra
