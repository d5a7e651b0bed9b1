/*
 * Wraps host objects so that callers need no null checks. Each constructor queries one host object
 * for every version of one interface and keeps whatever references it gets, null for versions the
 * host does not answer. Each call forwards to the version-one pointer and returns `kAAXNullObject`
 * (or, for `GetPtr`, null) when that version is missing.
 */
#include "mivra/aax/wrappers.h"

#include "mivra/aax/acf.h"

namespace mivra {

// ---- Controller -------------------------------------------------------------------------------

AAX_VController::AAX_VController(IACFUnknown* hostContext)
    : v1_(acfQuery<AAX_IACFController>(hostContext, IID_IACFController)),
      v2_(acfQuery<AAX_IACFController_V2>(hostContext, IID_IACFController_V2)),
      v3_(acfQuery<AAX_IACFController_V3>(hostContext, IID_IACFController_V3)) {}

AAX_VController::~AAX_VController() {
    // Released newest first, the reverse of the order the constructor queried them in.
    acfRelease(v3_);
    acfRelease(v2_);
    acfRelease(v1_);
}

AAX_Result AAX_VController::GetSampleRate(float* sampleRate) const {
    // A host context that answers `IID_IACFController_V2` but not `IID_IACFController` leaves
    // `v1_` null, so this returns `kAAXNullObject` and leaves `*sampleRate` unwritten.
    return v1_ ? v1_->GetSampleRate(sampleRate) : kAAXNullObject;
}

AAX_Result AAX_VController::SetSignalLatency(int32_t samples) const {
    return v1_ ? v1_->SetSignalLatency(samples) : kAAXNullObject;
}

// ---- Automation delegate ----------------------------------------------------------------------

AAX_VAutomationDelegate::AAX_VAutomationDelegate(IACFUnknown* hostContext)
    : delegate_(acfQuery<AAX_IACFAutomationDelegate>(hostContext, IID_IACFAutomationDelegate)) {}

// The automation delegate has a single version, so one reference is kept and released.
AAX_VAutomationDelegate::~AAX_VAutomationDelegate() { acfRelease(delegate_); }

// A host failure code is passed back unchanged, the same as a missing delegate's `kAAXNullObject`
// is; the wrapper never retries or translates.
AAX_Result AAX_VAutomationDelegate::RegisterParameter(AAX_CParamID id) const {
    return delegate_ ? delegate_->RegisterParameter(id) : kAAXNullObject;
}

AAX_Result AAX_VAutomationDelegate::UnregisterParameter(AAX_CParamID id) const {
    return delegate_ ? delegate_->UnregisterParameter(id) : kAAXNullObject;
}

AAX_Result AAX_VAutomationDelegate::PostSetValueRequest(AAX_CParamID id, double normalizedValue) const {
    return delegate_ ? delegate_->PostSetValueRequest(id, normalizedValue) : kAAXNullObject;
}

AAX_Result AAX_VAutomationDelegate::PostTouchRequest(AAX_CParamID id) const {
    return delegate_ ? delegate_->PostTouchRequest(id) : kAAXNullObject;
}

AAX_Result AAX_VAutomationDelegate::PostReleaseRequest(AAX_CParamID id) const {
    return delegate_ ? delegate_->PostReleaseRequest(id) : kAAXNullObject;
}

// ---- Transport --------------------------------------------------------------------------------

AAX_VTransport::AAX_VTransport(IACFUnknown* hostContext)
    : v1_(acfQuery<AAX_IACFTransport>(hostContext, IID_IACFTransport)),
      v2_(acfQuery<AAX_IACFTransport_V2>(hostContext, IID_IACFTransport_V2)) {}

AAX_VTransport::~AAX_VTransport() {
    // Same order as the controller: the later version is released before version one.
    acfRelease(v2_);
    acfRelease(v1_);
}

AAX_Result AAX_VTransport::GetCurrentTempo(double* beatsPerMinute) const {
    return v1_ ? v1_->GetCurrentTempo(beatsPerMinute) : kAAXNullObject;
}

AAX_Result AAX_VTransport::IsTransportPlaying(bool* playing) const {
    return v1_ ? v1_->IsTransportPlaying(playing) : kAAXNullObject;
}

AAX_Result AAX_VTransport::GetCurrentNativeSampleLocation(int64_t* samples) const {
    return v1_ ? v1_->GetCurrentNativeSampleLocation(samples) : kAAXNullObject;
}

// ---- View container ---------------------------------------------------------------------------

AAX_VViewContainer::AAX_VViewContainer(IACFUnknown* container)
    : v1_(acfQuery<AAX_IACFViewContainer>(container, IID_IACFViewContainer)),
      v2_(acfQuery<AAX_IACFViewContainer_V2>(container, IID_IACFViewContainer_V2)) {}

AAX_VViewContainer::~AAX_VViewContainer() {
    acfRelease(v2_);
    acfRelease(v1_);
}

AAX_Result AAX_VViewContainer::GetType(int32_t* type) { return v1_ ? v1_->GetType(type) : kAAXNullObject; }

// Returns null rather than an error code because the result is a pointer;
// `AAXEffectGUI::CreateViewContainer` hands that null on to `openGraphics` as the native view.
void* AAX_VViewContainer::GetPtr() { return v1_ ? v1_->GetPtr() : nullptr; }

// The host receives the caller's point by reference and may write to it.
AAX_Result AAX_VViewContainer::SetViewSize(AAX_Point& size) { return v1_ ? v1_->SetViewSize(size) : kAAXNullObject; }

} // namespace mivra
