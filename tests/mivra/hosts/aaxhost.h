#pragma once
// A mock AAX host: the host's context with its controller, automation delegate and transport,
// host strings, a view container, and what a real host's plug-in description would supply: the
// creation of the effect-parameters and editor objects and the processing callback. It records
// what the plug-in tells it, in order, as text ("register 3", "touch 3", "set 3 0.5",
// "latency 44", "view 480x640" ...).

#include <atomic>
#include <string>
#include <vector>

#include "mivra/aax/client.h"
#include "mivra/aax/effectgui.h"

namespace mivra::testutil {

// A host-owned string.
class HostString final : public AAX_IString {
public:
    HostString() = default;
    explicit HostString(std::string text) : text_(std::move(text)) {}
    uint32_t Length() const override { return uint32_t(text_.size()); }
    const char* Get() const override { return text_.c_str(); }
    void Set(const char* text) override { text_ = text; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

class MockAAXHost final : public AAX_IACFController_V3,
                          public AAX_IACFAutomationDelegate,
                          public AAX_IACFTransport_V2 {
public:
    // ---- The context's unknown (answered through the controller table) ------------------------
    AAX_Result QueryInterface(const acfIID& iid, void** out) override;
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }

    // ---- Controller --------------------------------------------------------------------------
    AAX_Result GetSampleRate(float* rate) override;
    AAX_Result GetSignalLatency(int32_t* samples) override;
    AAX_Result SetSignalLatency(int32_t samples) override;

    // ---- Automation delegate -------------------------------------------------------------------
    AAX_Result RegisterParameter(AAX_CParamID id) override;
    AAX_Result UnregisterParameter(AAX_CParamID id) override;
    AAX_Result PostSetValueRequest(AAX_CParamID id, double value) override;
    AAX_Result PostTouchRequest(AAX_CParamID id) override;
    AAX_Result PostReleaseRequest(AAX_CParamID id) override;

    // ---- Transport ---------------------------------------------------------------------------
    AAX_Result GetCurrentTempo(double* bpm) override;
    AAX_Result IsTransportPlaying(bool* playing) override;
    AAX_Result GetCurrentNativeSampleLocation(int64_t* samples) override;

    IACFUnknown* context() { return static_cast<AAX_IACFController*>(this); }

    std::vector<std::string> log;
    std::atomic<int> refs{0};
    float sampleRate = 44100.0f;
    bool hasSampleRate = true;     // GetSampleRate fails when false
    bool hasAutomation = true;     // the context answers the automation delegate
    // A set-value request is answered as a host does: by setting the value on the plug-in.
    AAX_IACFEffectParameters* answerSetValueOn = nullptr;
    // What the editor's context hands out as the plug-in's effect-parameters interface.
    AAX_IACFEffectParameters* effectParameters = nullptr;
    double tempo = 120.0;
    bool playing = false;
    int64_t samplePosition = 0;
    int32_t latency = -1;
};

// The host's view container.
class MockViewContainer final : public AAX_IACFViewContainer_V2 {
public:
    AAX_Result QueryInterface(const acfIID& iid, void** out) override;
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    AAX_Result GetType(int32_t* type) override;
    void* GetPtr() override { return nativeView; }
    AAX_Result SetViewSize(AAX_Point& size) override;

    void* nativeView = reinterpret_cast<void*>(0xC0FFEE);
    AAX_Result resizeResult = kAAXSuccess;
    std::vector<std::string> log;
    std::atomic<int> refs{0};
};

// One plug-in instance as a host holds it: the effect-parameters object created, queried for its
// interface and initialised with the host's context; uninitialised and released at the end.
class AAXInstance {
public:
    explicit AAXInstance(Client* client, bool initialize = true);
    ~AAXInstance();
    AAXInstance(const AAXInstance&) = delete;
    AAXInstance& operator=(const AAXInstance&) = delete;

    AAX_IACFEffectParameters_V3& parameters() { return *parameters_; }
    AAXClient& adapter() { return *adapter_; }
    Client& client() { return adapter_->client(); }
    MockAAXHost host;

    // The processing callback, as the plug-in's description would register it: resets the client
    // when asked to (at the host's rate and this block limit), honours the master bypass and
    // processes stereo through the client with the host's transport.
    void process(const float* const* inputs, float** outputs, int frames, int maxFrames = 512);

    // The saved chunk as a host gets it: size, then the chunk. Empty on failure.
    std::vector<uint8_t> getChunk();
    AAX_Result setChunk(const std::vector<uint8_t>& data);

private:
    AAXClient* adapter_;
    AAX_IACFEffectParameters_V3* parameters_ = nullptr;
};

// A chunk record with room for `capacity` data bytes, as a host allocates it.
std::vector<uint8_t> makeChunkRecord(uint32_t capacity);
inline AAX_SPlugInChunk* chunkRecord(std::vector<uint8_t>& record) {
    return reinterpret_cast<AAX_SPlugInChunk*>(record.data());
}

} // namespace mivra::testutil
