// Feeds arbitrary bytes to the state-chunk reader. A refused chunk must leave the instance exactly
// as it was; an accepted one must leave every value in range and read back byte for byte.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tests/mivra/client/testclient.h"

namespace {

using namespace mivra;
using namespace mivra::testutil;

// Refuses extra state that starts with 0xFF, so refusals by the plug-in are reached too.
class FuzzClient : public TestClient {
public:
    FuzzClient() : TestClient(TestClientOptions{.extraState = {1, 2, 3}}) {}
    bool loadState(const uint8_t* chunk, size_t length) override {
        if (length > 0 && chunk[0] == 0xFF) return false;
        return TestClient::loadState(chunk, length);
    }
};

bool sameBytes(const Vec<uint8_t>& a, const Vec<uint8_t>& b) {
    return a.length() == b.length() && (a.length() == 0 || std::memcmp(a.data(), b.data(), a.length()) == 0);
}

void checkInRange(Client& client) {
    for (int i = 0; i < client.numParams(); ++i) {
        Parameter* p = client.param(i);
        double n = p->getNormalized();
        if (!(n >= 0.0 && n <= 1.0)) std::abort();
        if (auto* f = dynamic_cast<FloatParameter*>(p); f && !(f->value() >= f->min() && f->value() <= f->max()))
            std::abort();
        if (auto* k = dynamic_cast<IntegerParameter*>(p); k && !(k->value() >= k->min() && k->value() <= k->max()))
            std::abort();
    }
    int current = client.presetBank().currentPreset();
    if (current < 0 || current >= client.presetBank().numPresets()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzClient* client = createClient<FuzzClient>();
    client->floatParam(kPitch).setNormalized(0.75);
    client->intParam(kTimeDiv).setNormalized(1.0);
    Vec<uint8_t> before;
    client->presetBank().writeStateChunk(before);

    bool err = false;
    client->presetBank().loadStateChunk(data, size, &err);
    checkInRange(*client);
    Vec<uint8_t> after;
    client->presetBank().writeStateChunk(after);
    if (err && !sameBytes(before, after)) std::abort();

    if (!err) {
        FuzzClient* other = createClient<FuzzClient>();
        bool otherErr = true;
        other->presetBank().loadStateChunk(after.data(), after.length(), &otherErr);
        Vec<uint8_t> again;
        other->presetBank().writeStateChunk(again);
        if (otherErr || !sameBytes(after, again)) std::abort();
        destroyClient(other);
    }
    destroyClient(client);
    return 0;
}
