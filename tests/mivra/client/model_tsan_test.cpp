// Threads as a DAW runs them: host threads automate parameters, save and restore state and switch
// presets; the audio thread processes and reads every typed value without locks; the editor's
// thread makes gestures, GUI writes and toggles, and adds and removes listeners while the others
// notify. Built under ThreadSanitizer too.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "testclient.h"

namespace mivra {
namespace {

using namespace testutil;

constexpr int kRounds = 20000;

// A host that only counts, from any thread.
class CountingHost : public IHostCommand {
public:
    std::atomic<int> begins{0}, automates{0}, ends{0};
    void beginParamEdit(int) override { ++begins; }
    void paramAutomate(int, float n) override {
        EXPECT_TRUE(n >= 0.0f && n <= 1.0f);
        ++automates;
    }
    void endParamEdit(int) override { ++ends; }
    bool requestResize(int, int) override { return false; }
    bool notifyResized() override { return false; }
    DAW getDAW() override { return DAW::unknown; }
    PluginFormat getPluginFormat() override { return PluginFormat::audioUnit; }
};

class CountingListener : public IParameterListener {
public:
    std::atomic<int> changes{0};
    void onParameterChanged(Parameter*) override { ++changes; }
    void onBeginParameterEdit(Parameter*) override {}
    void onEndParameterEdit(Parameter*) override {}
    void onBeginParameterHover(Parameter*) override {}
    void onEndParameterHover(Parameter*) override {}
};

// Every typed value inside its range, read the way the processing reads it.
bool allValuesInRange(TestClient& c) {
    bool ok = true;
    for (int i = 0; i < c.numParams(); ++i) {
        Parameter* p = c.param(i);
        if (auto* f = dynamic_cast<FloatParameter*>(p)) ok &= f->value() >= f->min() && f->value() <= f->max();
        if (auto* n = dynamic_cast<IntegerParameter*>(p)) ok &= n->value() >= n->min() && n->value() <= n->max();
    }
    return ok;
}

TEST(ModelThreads, HostAudioAndEditorThreadsTogether) {
    TestClient* client = createClient<TestClient>(TestClientOptions{.extraState = {1, 2, 3}});
    CountingHost host;
    client->setHostCommand(&host);
    client->resetFromHost(44100, 512, 2, 2);
    client->getOrCreateGraphics();

    std::atomic<bool> stop{false};
    std::atomic<int> outOfRange{0}, editorUses{0};

    std::thread audio([&] {
        std::vector<float> buffer(2 * 300);
        while (!stop.load()) {
            float* in[2] = {buffer.data(), buffer.data() + 300};
            float* out[2] = {buffer.data(), buffer.data() + 300};
            client->processAudioFromHost(in, 2, out, 2, 300, TimeInfo{}, false);
            if (!allValuesInRange(*client)) ++outOfRange;
            if (client->tryAcquireGraphics()) {
                ++editorUses;
                client->releaseGraphics();
            }
        }
    });

    auto automation = [&](unsigned seed) {
        for (int r = 0; r < kRounds; ++r) {
            seed = seed * 1664525u + 1013904223u;
            double n = double(seed >> 8) / double(1u << 24) * 1.4 - 0.2; // also outside [0, 1]
            client->setParameterFromHost(int(seed % kNumTestParams), float(r % 97 == 0 ? NAN : n));
        }
    };
    std::thread host1(automation, 1u), host2(automation, 2u);

    std::thread stateThread([&] {
        for (int r = 0; r < kRounds / 20; ++r) {
            Vec<uint8_t> chunk;
            client->presetBank().writeStateChunk(chunk);
            bool err = true;
            client->presetBank().loadStateChunk(chunk.data(), chunk.length(), &err);
            EXPECT_FALSE(err);
            client->presetBank().loadPresetFromHost(r % client->presetBank().numPresets());
        }
    });

    std::thread editor([&] {
        CountingListener listeners[3];
        for (int r = 0; r < kRounds; ++r) {
            Parameter* p = client->param(r % kNumTestParams);
            CountingListener& l = listeners[r % 3];
            p->addListener(&l);
            p->beginParamHover();
            p->beginParamEdit();
            if (auto* f = dynamic_cast<FloatParameter*>(p)) f->setFromGUINormalized((r % 11) / 10.0);
            else if (auto* i = dynamic_cast<IntegerParameter*>(p)) i->setFromGUINormalized((r % 5) / 4.0);
            else static_cast<BoolParameter*>(p)->toggleFromGUI();
            char text[32];
            p->toDisplayN(text, sizeof text);
            p->endParamEdit();
            p->endParamHover();
            p->removeListener(&l);
        }
    });

    host1.join();
    host2.join();
    stateThread.join();
    editor.join();
    client->shutdown(); // waits for the audio thread to let go of the editor, while it keeps running
    stop.store(true);
    audio.join();

    EXPECT_EQ(outOfRange.load(), 0);
    EXPECT_EQ(host.begins.load(), kRounds);
    EXPECT_EQ(host.ends.load(), kRounds);
    EXPECT_EQ(host.automates.load(), kRounds);
    EXPECT_TRUE(allValuesInRange(*client));
    destroyClient(client);
}

} // namespace
} // namespace mivra
