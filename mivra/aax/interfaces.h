#pragma once
// The interface tables of the AAX plug-in interface, as this plug-in speaks it. Written from what
// the adapter needs; nothing here is taken from the vendor's kit.
//
// An interface is a table of operations in a fixed order: a later version of an interface appends
// to its predecessor's table, so a pointer to the newer table also serves as the older one. The
// C++ classes below are exactly those tables: pure virtual operations in table order, no data, no
// virtual destructor (the object's reference count decides its life, never `delete` through an
// interface). Operations of the host's interfaces that this plug-in never calls are not declared;
// a host's tables may be longer than shown.

#include <cstdint>

#include "mivra/aax/types.h"

namespace mivra {

class IACFUnknown {
public:
    // Stores an interface of the object that adds a reference (or null) into `out`.
    virtual AAX_Result QueryInterface(const acfIID& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IACFUnknown() = default;
};

// A string that the host owns; the plug-in reads and sets its text.
class AAX_IString {
public:
    virtual uint32_t Length() const = 0;
    virtual const char* Get() const = 0;
    // Copies a zero-terminated text.
    virtual void Set(const char* text) = 0;

protected:
    ~AAX_IString() = default;
};

// ---- Interfaces of the host -------------------------------------------------------------------

class AAX_IACFController : public IACFUnknown {
public:
    virtual AAX_Result GetSampleRate(float* sampleRate) = 0;
    virtual AAX_Result GetSignalLatency(int32_t* samples) = 0;
    virtual AAX_Result SetSignalLatency(int32_t samples) = 0;

protected:
    ~AAX_IACFController() = default;
};
// Later versions append operations this plug-in does not call.
class AAX_IACFController_V2 : public AAX_IACFController {
protected:
    ~AAX_IACFController_V2() = default;
};
class AAX_IACFController_V3 : public AAX_IACFController_V2 {
protected:
    ~AAX_IACFController_V3() = default;
};

class AAX_IACFAutomationDelegate : public IACFUnknown {
public:
    virtual AAX_Result RegisterParameter(AAX_CParamID id) = 0;
    virtual AAX_Result UnregisterParameter(AAX_CParamID id) = 0;
    virtual AAX_Result PostSetValueRequest(AAX_CParamID id, double normalizedValue) = 0;
    virtual AAX_Result PostTouchRequest(AAX_CParamID id) = 0;
    virtual AAX_Result PostReleaseRequest(AAX_CParamID id) = 0;

protected:
    ~AAX_IACFAutomationDelegate() = default;
};

class AAX_IACFTransport : public IACFUnknown {
public:
    virtual AAX_Result GetCurrentTempo(double* beatsPerMinute) = 0;
    virtual AAX_Result IsTransportPlaying(bool* playing) = 0;
    virtual AAX_Result GetCurrentNativeSampleLocation(int64_t* samples) = 0;

protected:
    ~AAX_IACFTransport() = default;
};
class AAX_IACFTransport_V2 : public AAX_IACFTransport {
protected:
    ~AAX_IACFTransport_V2() = default;
};

class AAX_IACFViewContainer : public IACFUnknown {
public:
    virtual AAX_Result GetType(int32_t* type) = 0;
    // The native view the editor goes into.
    virtual void* GetPtr() = 0;
    virtual AAX_Result SetViewSize(AAX_Point& size) = 0;

protected:
    ~AAX_IACFViewContainer() = default;
};
class AAX_IACFViewContainer_V2 : public AAX_IACFViewContainer {
protected:
    ~AAX_IACFViewContainer_V2() = default;
};

// ---- Interfaces of the plug-in ----------------------------------------------------------------

class AAX_IACFEffectParameters : public IACFUnknown {
public:
    virtual AAX_Result Initialize(IACFUnknown* hostContext) = 0;
    virtual AAX_Result Uninitialize() = 0;
    virtual AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, uint32_t size) = 0;
    virtual AAX_Result GetNumberOfParameters(int32_t* count) const = 0;
    virtual AAX_Result GetMasterBypassParameter(AAX_IString* id) const = 0;
    virtual AAX_Result GetParameterIsAutomatable(AAX_CParamID id, bool* automatable) const = 0;
    virtual AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, int32_t* steps) const = 0;
    virtual AAX_Result GetParameterName(AAX_CParamID id, AAX_IString* name) const = 0;
    virtual AAX_Result GetParameterNameOfLength(AAX_CParamID id, AAX_IString* name, int32_t maxLength) const = 0;
    virtual AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const = 0;
    virtual AAX_Result SetParameterDefaultNormalizedValue(AAX_CParamID id, double value) = 0;
    virtual AAX_Result GetParameterType(AAX_CParamID id, uint32_t* type) const = 0;
    virtual AAX_Result GetParameterOrientation(AAX_CParamID id, int32_t* orientation) const = 0;
    virtual AAX_Result GetParameter(AAX_CParamID id, void** parameter) = 0;
    virtual AAX_Result GetParameterIndex(AAX_CParamID id, int32_t* index) const = 0;
    virtual AAX_Result GetParameterIDFromIndex(int32_t index, AAX_IString* id) const = 0;
    virtual AAX_Result GetParameterValueInfo(AAX_CParamID id, int32_t selector, int32_t* value) const = 0;
    virtual AAX_Result GetParameterValueFromString(AAX_CParamID id, double* value, const AAX_IString* text) const = 0;
    virtual AAX_Result GetParameterStringFromValue(AAX_CParamID id, double value, AAX_IString* text,
                                                   int32_t maxLength) const = 0;
    virtual AAX_Result GetParameterValueString(AAX_CParamID id, AAX_IString* text, int32_t maxLength) const = 0;
    virtual AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* value) const = 0;
    virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double value) = 0;
    virtual AAX_Result SetParameterNormalizedRelative(AAX_CParamID id, double delta) = 0;
    virtual AAX_Result TouchParameter(AAX_CParamID id) = 0;
    virtual AAX_Result ReleaseParameter(AAX_CParamID id) = 0;
    virtual AAX_Result UpdateParameterTouch(AAX_CParamID id, bool touched) = 0;
    virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value, int32_t updateType) = 0;
    virtual AAX_Result UpdateParameterNormalizedRelative(AAX_CParamID id, double delta) = 0;
    virtual AAX_Result GenerateCoefficients() = 0;
    virtual AAX_Result ResetFieldData(int32_t fieldIndex, void* data, uint32_t size) const = 0;
    virtual AAX_Result GetNumberOfChunks(int32_t* count) const = 0;
    virtual AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const = 0;
    virtual AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* size) const = 0;
    virtual AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const = 0;
    virtual AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) = 0;
    virtual AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const = 0;
    virtual AAX_Result GetNumberOfChanges(int32_t* count) const = 0;
    virtual AAX_Result TimerWakeup() = 0;
    virtual AAX_Result GetCurveData(AAX_CTypeID curveType, const float* values, uint32_t count,
                                    float* output) const = 0;
    virtual AAX_Result GetCustomData(AAX_CTypeID typeID, uint32_t size, void* data, uint32_t* sizeWritten) const = 0;
    virtual AAX_Result SetCustomData(AAX_CTypeID typeID, uint32_t size, const void* data) = 0;
    virtual AAX_Result DoMIDITransfers() = 0;

protected:
    ~AAX_IACFEffectParameters() = default;
};

class AAX_IACFEffectParameters_V2 : public AAX_IACFEffectParameters {
public:
    virtual AAX_Result RenderAudio_Hybrid(AAX_SHybridRenderInfo* renderInfo) = 0;
    virtual AAX_Result UpdateMIDINodes(int32_t fieldIndex, AAX_CMidiPacket& packet) = 0;
    virtual AAX_Result UpdateControlMIDINodes(AAX_CTypeID nodeID, AAX_CMidiPacket& packet) = 0;

protected:
    ~AAX_IACFEffectParameters_V2() = default;
};

class AAX_IACFEffectParameters_V3 : public AAX_IACFEffectParameters_V2 {
public:
    virtual AAX_Result GetCurveDataMeterIds(AAX_CTypeID curveType, uint32_t* xMeterID, uint32_t* yMeterID) const = 0;
    virtual AAX_Result GetCurveDataDisplayRange(AAX_CTypeID curveType, float* xMin, float* xMax, float* yMin,
                                                float* yMax) const = 0;

protected:
    ~AAX_IACFEffectParameters_V3() = default;
};

class AAX_IACFEffectGUI : public IACFUnknown {
public:
    virtual AAX_Result Initialize(IACFUnknown* hostContext) = 0;
    virtual AAX_Result Uninitialize() = 0;
    virtual AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, uint32_t size) = 0;
    // The host hands over its view container (an unknown to query), or null to take it back.
    virtual AAX_Result SetViewContainer(IACFUnknown* container) = 0;
    virtual AAX_Result GetViewSize(AAX_Point* size) const = 0;
    virtual AAX_Result Draw(AAX_Rect* area) = 0;
    virtual AAX_Result TimerWakeup() = 0;
    virtual AAX_Result ParameterUpdated(AAX_CParamID id) = 0;
    virtual AAX_Result GetCustomLabel(AAX_CTypeID selector, AAX_IString* label) const = 0;
    virtual AAX_Result SetControlHighlightInfo(AAX_CParamID id, bool highlighted, int32_t colour) = 0;

protected:
    ~AAX_IACFEffectGUI() = default;
};

} // namespace mivra
