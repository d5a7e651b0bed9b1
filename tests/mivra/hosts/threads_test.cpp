// Host threads calling the AAX and FL Studio adapters while the audio thread renders (built for
// ThreadSanitizer too).

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "aaxhost.h"
#include "adapterclient.h"
#include "flhost.h"
#include "mivra/flp/paramvalue.h"

namespace mivra::testutil {
namespace {

// This is the number of blocks the audio thread renders. The host threads loop until `done`, so
// they overlap the whole render.
constexpr int kBlocks = 1500;

TEST(AdapterThreads, FLHostMessagesDuringRendering) {
    AdapterTestClient* client = createAdapterTestClient(AdapterClientOptions{.receivesMIDI = true});
    FLInstance fl(client);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> in(2 * 64, 0.25f), out(2 * 64);
        for (int i = 0; i < kBlocks; ++i)
            fl.plug().Eff_Render(reinterpret_cast<const StereoFrame*>(in.data()), reinterpret_cast<StereoFrame*>(out.data()),
                                 64);
        done = true;
    });
    std::thread editor([&] {
        for (int i = 0; !done; ++i) {
            fl.plug().Dispatcher(kPluginShowEditor, 0, i % 2 ? 0x100 : 0);
            // A GUI-side parameter change from a third thread races both the audio thread and the
            // host thread.
            client->intParam(kTimeDiv).assignFromGUI(2 + i % 5);
        }
    });
    int32_t note = 0x403C90;
    // The main thread acts as the host's message thread. The differing moduli make each pass send
    // a different mix of block size, rate, enabled and playing state.
    for (int i = 0; !done; ++i) {
        fl.plug().Dispatcher(kPluginSetBlockSize, 0, i % 3 ? 512 : 256);
        fl.plug().Dispatcher(kPluginSetSampleRate, 0, i % 5 ? 44100 : 48000);
        fl.plug().Dispatcher(kPluginSetEnabled, 0, i % 7 != 0);
        fl.plug().Dispatcher(kPluginSetPlaying, 0, i % 2);
        // floatBits passes a float's bit pattern as the integer message value.
        fl.plug().Dispatcher(kPluginSetSamplesPerTick, 0, floatBits(float(i % 50)));
        fl.plug().Dispatcher(kPluginSongPositionChanged, 0, 0);
        fl.plug().ProcessEvent(kEventTempo, floatBits(100.0f + float(i % 40)), 0);
        fl.plug().ProcessParam(kPitch, floatBits(float(i % 24)), kParamUpdate);
        fl.plug().ProcessParam(kPitch, 0, kParamRead);
        fl.plug().MIDIIn(note);
        // Every tenth pass round-trips the state through the stream while the audio thread
        // renders.
        if (i % 10 == 0) fl.loadState(fl.saveState());
    }
    audio.join();
    editor.join();
    // The switching sample rates must have reached the client as at least one reset.
    EXPECT_FALSE(client->resetCalls.empty());
}

TEST(AdapterThreads, AAXHostCallsDuringProcessing) {
    AdapterTestClient* client = createAdapterTestClient();
    AAXInstance aax(client);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> left(64, 0.5f), right(64, -0.5f), outLeft(64), outRight(64);
        const float* in[2] = {left.data(), right.data()};
        float* out[2] = {outLeft.data(), outRight.data()};
        // process runs on its own thread and reads `host` and the adapter's scratch while the main
        // thread changes parameters.
        for (int i = 0; i < kBlocks; ++i) aax.process(in, out, 64);
        done = true;
    });
    AAX_IACFEffectParameters_V3& fx = aax.parameters();
    for (int i = 0; !done; ++i) {
        fx.SetParameterNormalizedValue("1", double(i % 10) / 10.0);
        // Master bypass toggles on each pass, so process alternates between copying and calling
        // the client.
        fx.SetParameterNormalizedValue("MasterBypassID", double(i % 2));
        fx.SetParameterNormalizedRelative("2", 0.01);
        HostString text;
        fx.GetParameterValueString("1", &text, 32);
        int32_t changes = 0;
        fx.GetNumberOfChanges(&changes);
        if (i % 5 == 0) fx.ResetFieldData(AAXClient::kAdapterContextField, nullptr, 0);
        // Every tenth pass takes the chunk from the host thread and sets it back in the middle of
        // processing.
        if (i % 10 == 0) aax.setChunk(aax.getChunk());
        client->intParam(kTimeDiv).assignFromGUI(2 + i % 5);
    }
    audio.join();
    // At least one reset must have reached the client through process.
    EXPECT_FALSE(client->resetCalls.empty());
}

} // namespace
} // namespace mivra::testutil
