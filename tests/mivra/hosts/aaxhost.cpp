/*
 * Answers the mock AAX host's interface queries and records its calls, and drives one plug-in
 * instance the way a host would. MockAAXHost gives out its controller, automation delegate and
 * transport tables from one object, counts references in `refs`, and appends a text line to `log`
 * for each latency, registration, set-value, touch and release call. AAXInstance creates the
 * AAXClient, takes its effect-parameters V3 table, points the host's set-value answer at that
 * table and can initialise it with the host context. Its destructor uninitialises and releases the
 * table, then checks that every host reference came back. `process` resets, bypasses or renders
 * through the client; the chunk helpers build records laid out as a header followed by data bytes.
 */
#include "aaxhost.h"

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

namespace mivra::testutil {
namespace {

// The table is AddRef'd before it is handed out, so the caller owns one reference; the
// destructor's `refs` check needs each such reference to be matched by a Release.
template <typename Interface>
AAX_Result answer(Interface* table, void** out) {
    table->AddRef();
    *out = table;
    return kAAXSuccess;
}

std::string format(const char* verb, AAX_CParamID id) { return std::string(verb) + " " + id; }

} // namespace

// ---- Host context -----------------------------------------------------------------------------

AAX_Result MockAAXHost::QueryInterface(const acfIID& iid, void** out) {
    // The unknown and all three controller IIDs get the same V3 controller table that `context()`
    // returns, so querying the context for IACFUnknown gives back that same pointer.
    if (iid == IID_IACFUnknown || iid == IID_IACFController || iid == IID_IACFController_V2 ||
        iid == IID_IACFController_V3)
        return answer(static_cast<AAX_IACFController_V3*>(this), out);
    // When `hasAutomation` is false, this query falls through to kACFNoInterface, which lets a
    // test run a host without automation.
    if (iid == IID_IACFAutomationDelegate && hasAutomation)
        return answer(static_cast<AAX_IACFAutomationDelegate*>(this), out);
    if (iid == IID_IACFTransport || iid == IID_IACFTransport_V2)
        return answer(static_cast<AAX_IACFTransport_V2*>(this), out);
    // `effectParameters` is null unless a test sets it, and then this IID fails like any unknown
    // one.
    if (iid == IID_IACFEffectParameters && effectParameters != nullptr) return answer(effectParameters, out);
    *out = nullptr;
    return kACFNoInterface;
}

AAX_Result MockAAXHost::GetSampleRate(float* rate) {
    // When `hasSampleRate` is false the call fails and `*rate` is left untouched.
    if (!hasSampleRate) return kAAXNullObject;
    *rate = sampleRate;
    return kAAXSuccess;
}

// `latency` starts at -1, so a read before any SetSignalLatency gives -1.
AAX_Result MockAAXHost::GetSignalLatency(int32_t* samples) {
    *samples = latency;
    return kAAXSuccess;
}

AAX_Result MockAAXHost::SetSignalLatency(int32_t samples) {
    latency = samples;
    log.push_back("latency " + std::to_string(samples));
    return kAAXSuccess;
}

AAX_Result MockAAXHost::RegisterParameter(AAX_CParamID id) {
    log.push_back(format("register", id));
    return kAAXSuccess;
}

AAX_Result MockAAXHost::UnregisterParameter(AAX_CParamID id) {
    log.push_back(format("unregister", id));
    return kAAXSuccess;
}

AAX_Result MockAAXHost::PostSetValueRequest(AAX_CParamID id, double value) {
    char text[64];
    // With %.9g a float value prints with enough digits to round-trip, and short values stay
    // short: 0.5 logs as "set 1 0.5".
    std::snprintf(text, sizeof text, "set %s %.9g", id, value);
    log.push_back(text);
    // The request is answered synchronously inside the post. Because AAXInstance points this at
    // its own parameters, the plug-in's SetParameterNormalizedValue runs before
    // PostSetValueRequest returns.
    if (answerSetValueOn != nullptr) answerSetValueOn->SetParameterNormalizedValue(id, value);
    return kAAXSuccess;
}

AAX_Result MockAAXHost::PostTouchRequest(AAX_CParamID id) {
    log.push_back(format("touch", id));
    return kAAXSuccess;
}

AAX_Result MockAAXHost::PostReleaseRequest(AAX_CParamID id) {
    log.push_back(format("release", id));
    return kAAXSuccess;
}

AAX_Result MockAAXHost::GetCurrentTempo(double* bpm) {
    *bpm = tempo;
    return kAAXSuccess;
}

AAX_Result MockAAXHost::IsTransportPlaying(bool* isPlaying) {
    *isPlaying = playing;
    return kAAXSuccess;
}

AAX_Result MockAAXHost::GetCurrentNativeSampleLocation(int64_t* samples) {
    *samples = samplePosition;
    return kAAXSuccess;
}

// ---- View container ---------------------------------------------------------------------------

AAX_Result MockViewContainer::QueryInterface(const acfIID& iid, void** out) {
    if (iid == IID_IACFUnknown || iid == IID_IACFViewContainer || iid == IID_IACFViewContainer_V2)
        return answer(static_cast<AAX_IACFViewContainer_V2*>(this), out);
    *out = nullptr;
    return kACFNoInterface;
}

AAX_Result MockViewContainer::GetType(int32_t* type) {
    *type = 1;
    return kAAXSuccess;
}

AAX_Result MockViewContainer::SetViewSize(AAX_Point& size) {
    char text[64];
    // Height is logged first, then width: a 640-wide, 480-high view logs as "view 480x640".
    std::snprintf(text, sizeof text, "view %gx%g", double(size.vert), double(size.horz));
    log.push_back(text);
    // A test sets `resizeResult` to make the host refuse a resize.
    return resizeResult;
}

// ---- Instance ---------------------------------------------------------------------------------

AAXInstance::AAXInstance(Client* client, bool initialize)
    : adapter_(createACFObject<AAXClient>(nullptr, client)) {
    void* table = nullptr;
    // The table from this query holds the reference that the destructor gives back with Release.
    EXPECT_EQ(adapter_->QueryInterface(IID_IACFEffectParameters_V3, &table), kAAXSuccess);
    parameters_ = static_cast<AAX_IACFEffectParameters_V3*>(table);
    // This is set before Initialize, so any set-value request posted during initialisation already
    // loops back to the plug-in.
    host.answerSetValueOn = parameters_;
    if (initialize) {
        // With `initialize` false a test can call Initialize itself; the destructor still calls
        // Uninitialize.
        EXPECT_EQ(parameters_->Initialize(host.context()), kAAXSuccess);
    }
}

AAXInstance::~AAXInstance() {
    parameters_->Uninitialize();
    // Expects this release to bring the adapter's count to 0.
    EXPECT_EQ(parameters_->Release(), 0u);
    // Every reference that QueryInterface gave out through `answer` must have been released by the
    // plug-in by now.
    EXPECT_EQ(host.refs.load(), 0) << "every host reference given back";
}

void AAXInstance::process(const float* const* inputs, float** outputs, int frames, int maxFrames) {
    AAXClient::ProcessingScratch& scratch = adapter_->processingScratch();
    // A reset happens when the adapter flags one or when the host rate differs from the rate of
    // the last reset. `scratch.sampleRate` stores that rate, so changing `host.sampleRate` between
    // calls resets on the next block.
    if (adapter_->takeNeedsReset() || scratch.sampleRate != host.sampleRate) {
        // The client is always reset as stereo in and stereo out, with `maxFrames` (default 512)
        // as the block limit.
        client().resetFromHost(double(host.sampleRate), maxFrames, 2, 2);
        scratch.sampleRate = host.sampleRate;
    }
    if (adapter_->masterBypass()) {
        // memmove allows a buffer to serve as both input and output.
        for (int c = 0; c < 2; ++c) std::memmove(outputs[c], inputs[c], size_t(frames) * sizeof(float));
        return;
    }
    TimeInfo info;
    // The transport is read through the adapter, so these values are the host's `tempo`,
    // `samplePosition` and `playing`.
    adapter_->transport()->GetCurrentTempo(&info.tempo);
    adapter_->transport()->GetCurrentNativeSampleLocation(&info.timeInSamples);
    adapter_->transport()->IsTransportPlaying(&info.hostIsPlaying);
    // The client advances the pointer arrays in place: fresh copies for every call.
    scratch.inputs.clear();
    scratch.outputs.clear();
    for (int c = 0; c < 2; ++c) {
        scratch.inputs.pushBack(const_cast<float*>(inputs[c]));
        scratch.outputs.pushBack(outputs[c]);
    }
    client().processAudioFromHost(scratch.inputs.data(), 2, scratch.outputs.data(), 2, frames, info, false);
}

std::vector<uint8_t> makeChunkRecord(uint32_t capacity) {
    // For capacity 10 the record is the header bytes up to `data` plus 10 bytes, all set to a
    // non-zero fill so bytes the plug-in leaves unwritten stay visible.
    std::vector<uint8_t> record(offsetof(AAX_SPlugInChunk, data) + capacity, 0xEE);
    AAX_SPlugInChunk* chunk = chunkRecord(record);
    chunk->size = capacity;
    chunk->chunkID = AAXClient::kChunkID;
    return record;
}

std::vector<uint8_t> AAXInstance::getChunk() {
    uint32_t size = 0;
    // The size is asked for first and the record is sized from it. Any failure returns an empty
    // vector, which looks the same as a successful empty chunk.
    if (parameters_->GetChunkSize(AAXClient::kChunkID, &size) != kAAXSuccess) return {};
    std::vector<uint8_t> record = makeChunkRecord(size);
    if (parameters_->GetChunk(AAXClient::kChunkID, chunkRecord(record)) != kAAXSuccess) return {};
    const uint8_t* data = chunkRecord(record)->data;
    // Only as many bytes as the plug-in left in `size` are copied out, not the whole capacity.
    return std::vector<uint8_t>(data, data + chunkRecord(record)->size);
}

AAX_Result AAXInstance::setChunk(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> record = makeChunkRecord(uint32_t(data.size()));
    // The copy is skipped for empty data, where `data.data()` may be null.
    if (!data.empty()) std::memcpy(chunkRecord(record)->data, data.data(), data.size());
    return parameters_->SetChunk(AAXClient::kChunkID, chunkRecord(record));
}

} // namespace mivra::testutil
