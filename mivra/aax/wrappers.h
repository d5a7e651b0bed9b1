#pragma once
// Wrappers of the host's interfaces. Each asks the host's unknown for every version of its
// interface it knows, keeps a reference to each one found, and forwards calls to the newest
// version that has the operation; a wrapper whose host interface is missing answers
// kAAXNullObject. The wrappers are the plug-in's own objects, never seen by the host.

#include <cstdint>

#include "mivra/aax/interfaces.h"

namespace mivra {

class AAX_VController {
public:
    explicit AAX_VController(IACFUnknown* hostContext);
    ~AAX_VController();
    AAX_VController(const AAX_VController&) = delete;
    AAX_VController& operator=(const AAX_VController&) = delete;

    bool isValid() const { return v1_ != nullptr; }
    AAX_Result GetSampleRate(float* sampleRate) const;
    AAX_Result SetSignalLatency(int32_t samples) const;

private:
    AAX_IACFController* v1_ = nullptr;
    AAX_IACFController_V2* v2_ = nullptr;
    AAX_IACFController_V3* v3_ = nullptr;
};

class AAX_VAutomationDelegate {
public:
    explicit AAX_VAutomationDelegate(IACFUnknown* hostContext);
    ~AAX_VAutomationDelegate();
    AAX_VAutomationDelegate(const AAX_VAutomationDelegate&) = delete;
    AAX_VAutomationDelegate& operator=(const AAX_VAutomationDelegate&) = delete;

    AAX_Result RegisterParameter(AAX_CParamID id) const;
    AAX_Result UnregisterParameter(AAX_CParamID id) const;
    AAX_Result PostSetValueRequest(AAX_CParamID id, double normalizedValue) const;
    AAX_Result PostTouchRequest(AAX_CParamID id) const;
    AAX_Result PostReleaseRequest(AAX_CParamID id) const;

private:
    AAX_IACFAutomationDelegate* delegate_ = nullptr;
};

class AAX_VTransport {
public:
    explicit AAX_VTransport(IACFUnknown* hostContext);
    ~AAX_VTransport();
    AAX_VTransport(const AAX_VTransport&) = delete;
    AAX_VTransport& operator=(const AAX_VTransport&) = delete;

    AAX_Result GetCurrentTempo(double* beatsPerMinute) const;
    AAX_Result IsTransportPlaying(bool* playing) const;
    AAX_Result GetCurrentNativeSampleLocation(int64_t* samples) const;

private:
    AAX_IACFTransport* v1_ = nullptr;
    AAX_IACFTransport_V2* v2_ = nullptr;
};

// The host's view container as the editor sees it.
class AAX_IViewContainer {
public:
    virtual AAX_Result GetType(int32_t* type) = 0;
    // The native view, null without a host container.
    virtual void* GetPtr() = 0;
    virtual AAX_Result SetViewSize(AAX_Point& size) = 0;

protected:
    ~AAX_IViewContainer() = default;
};

class AAX_VViewContainer final : public AAX_IViewContainer {
public:
    explicit AAX_VViewContainer(IACFUnknown* container);
    ~AAX_VViewContainer();
    AAX_VViewContainer(const AAX_VViewContainer&) = delete;
    AAX_VViewContainer& operator=(const AAX_VViewContainer&) = delete;

    AAX_Result GetType(int32_t* type) override;
    void* GetPtr() override;
    AAX_Result SetViewSize(AAX_Point& size) override;

private:
    AAX_IACFViewContainer* v1_ = nullptr;
    AAX_IACFViewContainer_V2* v2_ = nullptr;
};

} // namespace mivra
