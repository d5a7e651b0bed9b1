#pragma once
// A mock FL Studio host: the host object that records what the plug-in tells it ("dispatch 9 0 11",
// "changed 3 2", "midi 0x7f3c90"), a memory stream with injectable failed and short reads, and
// what the plug-in's exported entry would do: create the adapter and fill in its information.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "mivra/flp/client.h"

namespace mivra::testutil {

class MockFLHost final : public TFruityPlugHost {
public:
    static constexpr intptr_t kTag = 0x7A6;

    intptr_t Dispatcher(intptr_t sender, intptr_t id, intptr_t index, intptr_t value) override;
    void ParameterChanged(intptr_t sender, int32_t index, int32_t value) override;
    void hostOperation2() override { record("op 2"); }
    void hostOperation3() override { record("op 3"); }
    void hostOperation4() override { record("op 4"); }
    void hostOperation5() override { record("op 5"); }
    void hostOperation6() override { record("op 6"); }
    void hostOperation7() override { record("op 7"); }
    void hostOperation8() override { record("op 8"); }
    void MIDIOut(intptr_t sender, intptr_t message) override;

    // The plug-in calls from the audio thread and host threads alike.
    void record(std::string line) {
        std::lock_guard<std::mutex> locked(logMutex);
        log.push_back(std::move(line));
    }

    std::vector<std::string> log;
    std::mutex logMutex;
    // The mixing-time message writes these when `fillsMixingTime`.
    bool fillsMixingTime = true;
    double mixingTicks = 0.0;
    // Messages from a sender other than the plug-in's tag.
    std::atomic<int> foreignSenders{0};
};

// The host's stream: reads what `bytes` hold from the read position, writes append.
class MemoryStream final : public IStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> contents) : bytes(std::move(contents)) {}

    int32_t QueryInterface(const void*, void** out) override {
        *out = nullptr;
        return -1;
    }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    int32_t Read(void* buffer, uint32_t count, uint32_t* transferred) override;
    int32_t Write(const void* buffer, uint32_t count, uint32_t* transferred) override;

    std::vector<uint8_t> bytes;
    size_t position = 0;
    int reads = 0;
    // Read number `failRead` (1-based) fails; read number `shortRead` transfers one byte less.
    int failRead = 0;
    int shortRead = 0;
};

// What the plug-in's exported entry does: creates the client's adapter for a host and fills in
// the information the host reads. Freed by the host with DestroyObject.
FLPCLient* createFLPlugin(Client* client, MockFLHost& host);

// An instance as the host holds it: through the plug-in's table, destroyed at the end.
class FLInstance {
public:
    explicit FLInstance(Client* client, uint32_t hostVersion = 0x14000001);
    ~FLInstance() { plug_->DestroyObject(); }
    FLInstance(const FLInstance&) = delete;
    FLInstance& operator=(const FLInstance&) = delete;

    TFruityPlug& plug() { return *plug_; }
    FLPCLient& adapter() { return *static_cast<FLPCLient*>(plug_); }
    MockFLHost host;

    std::vector<uint8_t> saveState();
    void loadState(std::vector<uint8_t> bytes);
    // Renders interleaved stereo through Eff_Render.
    std::vector<float> render(const std::vector<float>& interleaved);

private:
    TFruityPlug* plug_;
};

std::string hex(uint32_t value);

} // namespace mivra::testutil
