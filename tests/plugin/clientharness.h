#pragma once
// Drives a CorvaneClient as a host would: parameters set through the host path, audio rendered
// through processAudioFromHost in host blocks of chosen sizes.

#include <cstdint>
#include <functional>
#include <vector>

#include "mivra/client/client.h"
#include "plugin/corvaneclient.h"

namespace plugin::testutil {

using Channels = std::vector<std::vector<float>>;

// Deterministic uniform noise in [-amplitude, amplitude].
std::vector<float> noise(size_t frames, float amplitude, uint32_t seed);
// A logarithmic sine sweep from f0 to f1 Hz.
std::vector<float> sweep(size_t frames, double sampleRate, double f0, double f1, float amplitude);

// Sets a parameter to a typed value (bool: 0/1, integer and enum: the index) through the host.
void setValue(mivra::Client& client, int index, double value);

// Renders `input` (1 or 2 channels of equal length) at `sampleRate` in host blocks whose sizes
// come from `nextBlock` (called once per block); the host announces `maxBlock` in the reset.
Channels render(mivra::Client& client, const Channels& input, double sampleRate, int maxBlock,
                const std::function<int()>& nextBlock, bool resetFirst = true);

// Blocks of a fixed size.
inline std::function<int()> fixedBlocks(int size) {
    return [size] { return size; };
}

// The peak absolute sample over every channel; infinity if any sample is not finite.
float peak(const Channels& channels);

// The factory preset "Endless Fall".
inline constexpr int kEndlessFall = 10;

// Stereo bursts of full-scale noise (a quarter second on, half a second off).
Channels noiseBursts(double sampleRate, double seconds);

// Renders noise bursts at 44.1 kHz through a new client set up by `setUp` and checks that the
// output stays finite and below +12 dBFS.
void expectStable(double seconds, const std::function<void(mivra::Client&)>& setUp);

// A client freed at scope end.
struct ClientHandle {
    mivra::Client* client;
    explicit ClientHandle(mivra::Client* c) : client(c) {}
    ~ClientHandle() { mivra::destroyClient(client); }
    ClientHandle(const ClientHandle&) = delete;
    ClientHandle& operator=(const ClientHandle&) = delete;
    mivra::Client& operator*() const { return *client; }
    mivra::Client* operator->() const { return client; }
};

} // namespace plugin::testutil
