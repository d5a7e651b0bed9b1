// Plays arbitrary bytes as a sequence of FL Studio host calls: messages, parameter values, names,
// events, voices, MIDI, saved states (the rest of the input, behind a valid or broken header) and
// renders. Nothing may crash, read or write out of bounds, or leave a value out of range.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mivra/flp/client.h"
#include "fuzz/hostcalls.h"
#include "tests/mivra/client/testclient.h"
#include "tests/mivra/hosts/quietflhost.h"

namespace {

using namespace mivra;
using namespace mivra::testutil;


// A stream that serves a fixed byte range to Read and accepts and discards Write; it does not own
// the bytes.
class BytesStream final : public IStream {
public:
    BytesStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Any interface query fails, and the reference counts are fixed values, since the object lives
    // on the stack of one step.
    int32_t QueryInterface(const void*, void**) override { return -1; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    // Read copies min(count, bytes left) bytes and then advances; once the bytes are used up it
    // reports zero transferred and still returns 0.
    int32_t Read(void* buffer, uint32_t count, uint32_t* transferred) override {
        // With size 10, at 6 and count 8, n is 4.
        size_t n = count < size_ - at_ ? count : size_ - at_;
        // Skipping a zero-length copy keeps memcpy from being handed the null pointer of an empty
        // stream.
        if (n > 0) std::memcpy(buffer, data_ + at_, n);
        at_ += n;
        *transferred = uint32_t(n);
        return 0;
    }
    int32_t Write(const void*, uint32_t count, uint32_t* transferred) override {
        *transferred = count;
        return 0;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};


// A NaN value fails both comparisons, so it aborts just like a value outside [0, 1].
void checkInRange(Client& client) {
    for (int i = 0; i < client.numParams(); ++i) {
        double n = client.param(i)->getNormalized();
        if (!(n >= 0.0 && n <= 1.0)) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFLHost host;
    host.version = 0x14000001;
    TestClient* client = createClient<TestClient>(TestClientOptions{.extraState = {7}});
    // The plug-in wrapper is created with mallocNew and released by DestroyObject at the end.
    FLPCLient* plug = mallocNew<FLPCLient>(client, &host, intptr_t(1));
    corvane_fuzz::HostCallReader in{data, size};
    // The buffers hold 600 stereo frames: each frame is two floats, and the input frames are all
    // 0.5.
    std::vector<float> frames(2 * 600, 0.5f), out(2 * 600);
    std::vector<TVoiceParams> voices(8);
    char name[256];
    // Up to 64 steps while bytes remain; the state step empties the input, so it is always the
    // last step.
    for (int step = 0; step < 64 && in.size > 0; ++step) {
        switch (in.take<uint8_t>() % 10) {
        case 0: { // messages that carry no host pointer
            static const intptr_t ids[] = {1, 3, 4, 9, 11, 12, 13, 20, 26, 49, 50, 77};
            // The selector is taken modulo 12, matching the 12 entries in ids.
            intptr_t id = ids[in.take<uint8_t>() % 12];
            intptr_t index = in.take<int32_t>();
            // Message 3 gets a 16-bit value; every other message gets a 64-bit one.
            intptr_t value = id == 3 ? in.take<int16_t>() : in.take<int64_t>();
            // The tick count is set before each dispatch, so the handler sees a fuzzed value.
            host.ticks = in.take<double>();
            plug->Dispatcher(id, index, value);
            break;
        }
        case 1:
            plug->ProcessParam(in.take<int8_t>(), in.take<int32_t>(), in.take<uint8_t>());
            break;
        case 2:
            plug->GetName(in.take<uint8_t>() % 8, in.take<int8_t>(), 0, name);
            break;
        case 3:
            plug->ProcessEvent(in.take<uint8_t>() % 3, in.take<int32_t>(), 0);
            break;
        case 4: {
            // A voice slot can be chosen again, so the same voice object may be triggered more
            // than once.
            TVoiceParams& v = voices[in.take<uint8_t>() % voices.size()];
            v.initial.pitch = in.take<float>();
            v.initial.volume = in.take<float>();
            plug->TriggerVoice(&v, 0);
            break;
        }
        case 5:
            plug->Voice_Release(in.take<int8_t>());
            break;
        case 6: {
            int32_t message = in.take<int32_t>();
            plug->MIDIIn(message);
            break;
        }
        case 7: {
            // The frame count is 0 to 599, so it always fits the 600-frame buffers.
            int32_t length = in.take<uint16_t>() % 600;
            plug->Eff_Render(reinterpret_cast<const StereoFrame*>(frames.data()),
                             reinterpret_cast<StereoFrame*>(out.data()), length);
            break;
        }
        case 8: { // a state: "MFL0" and the rest of the input, or the input as it is
            std::vector<uint8_t> state;
            if (in.take<uint8_t>() & 1) state = {'M', 'F', 'L', '0'};
            // Everything left in the input becomes the state, placed after the four header bytes
            // when they are present.
            state.insert(state.end(), in.data, in.data + in.size);
            BytesStream stream(state.data(), state.size());
            plug->SaveRestoreState(&stream, 0);
            in.size = 0;
            break;
        }
        default: {
            // With flag 1, the plug-in is given a stream that has nothing to read and discards
            // every write.
            BytesStream sink(nullptr, 0);
            plug->SaveRestoreState(&sink, 1);
            break;
        }
        }
        // The range check runs after every step, not only at the end.
        checkInRange(*client);
    }
    plug->DestroyObject();
    return 0;
}
