/*
 * Implements the mock FL host's callbacks, its memory stream and the instance helpers. Each
 * callback counts calls whose sender is not kTag, then records a line under `logMutex`. The
 * mixing-time message can also write `mixingTicks` into the caller's doubles. MemoryStream serves
 * reads from `bytes` with injectable failed or short reads, and appends writes. FLInstance saves,
 * loads and renders through the adapter that createFLPlugin built.
 */
#include "flhost.h"

#include <cstdio>
#include <cstring>

#include "mivra/core/nogc.h"

namespace mivra::testutil {

std::string hex(uint32_t value) {
    char text[16];
    // Lowercase with no padding: 0x7f3c90 becomes "0x7f3c90".
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

intptr_t MockFLHost::Dispatcher(intptr_t sender, intptr_t id, intptr_t index, intptr_t value) {
    if (sender != kTag) foreignSenders.fetch_add(1);
    if (id == kHostGetMixingTime) {
        // Only the index is logged, because `value` is an address.
        record("dispatch 36 " + std::to_string(index));
        if (fillsMixingTime) {
            // `value` is taken as the address of two doubles: ticks first, then zero.
            auto* time = reinterpret_cast<double*>(value);
            time[0] = mixingTicks;
            time[1] = 0.0;
        }
        return 0;
    }
    record("dispatch " + std::to_string(id) + " " + std::to_string(index) + " " + std::to_string(value));
    return 0;
}

void MockFLHost::ParameterChanged(intptr_t sender, int32_t index, int32_t value) {
    if (sender != kTag) foreignSenders.fetch_add(1);
    record("changed " + std::to_string(index) + " " + std::to_string(value));
}

void MockFLHost::MIDIOut(intptr_t sender, intptr_t message) {
    if (sender != kTag) foreignSenders.fetch_add(1);
    record("midi " + hex(uint32_t(message)));
}

int32_t MemoryStream::Read(void* buffer, uint32_t count, uint32_t* transferred) {
    ++reads;
    *transferred = 0;
    // `reads` is counted before this check, so `failRead` 2 fails the second call with nothing
    // transferred and `position` unchanged. Since `reads` is at least 1 here, `failRead` 0 never
    // matches.
    if (reads == failRead) return -1;
    // The read is clamped to what remains, so reading at the end succeeds with 0 bytes.
    size_t n = std::min<size_t>(count, bytes.size() - position);
    // Asking for 8 bytes with 8 left transfers 7, and `position` advances by 7.
    if (reads == shortRead && n > 0) --n;
    if (n > 0) std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    *transferred = uint32_t(n);
    return 0;
}

int32_t MemoryStream::Write(const void* buffer, uint32_t count, uint32_t* transferred) {
    const auto* data = static_cast<const uint8_t*>(buffer);
    bytes.insert(bytes.end(), data, data + count);
    *transferred = count;
    return 0;
}

FLPCLient* createFLPlugin(Client* client, MockFLHost& host) {
    FLPCLient* adapter = mallocNew<FLPCLient>(client, &host, MockFLHost::kTag);
    // The precision bounds the copy to the name's size, and snprintf truncates anything that does
    // not fit in 160 bytes.
    std::snprintf(adapter->nameArea(), 160, "%.*s", int(client->pluginInfo().pluginName.size()),
                  client->pluginInfo().pluginName.data());
    // `info` points into the adapter's own area, and the host reads through it.
    adapter->info = adapter->infoArea();
    return adapter;
}

FLInstance::FLInstance(Client* client, uint32_t hostVersion) {
    host.version = hostVersion;
    plug_ = createFLPlugin(client, host);
}

std::vector<uint8_t> FLInstance::saveState() {
    MemoryStream stream;
    // The second argument is 1 to save and 0 to load; each call uses a fresh stream that starts at
    // position 0.
    plug_->SaveRestoreState(&stream, 1);
    return stream.bytes;
}

void FLInstance::loadState(std::vector<uint8_t> bytes) {
    MemoryStream stream(std::move(bytes));
    plug_->SaveRestoreState(&stream, 0);
}

std::vector<float> FLInstance::render(const std::vector<float>& interleaved) {
    std::vector<float> out(interleaved.size());
    plug_->Eff_Render(reinterpret_cast<const StereoFrame*>(interleaved.data()),
                      reinterpret_cast<StereoFrame*>(out.data()), int32_t(interleaved.size() / 2));
    return out;
}

} // namespace mivra::testutil
