// Plays arbitrary bytes as a sequence of AAX host calls: identifiers as text, values, texts to
// parse, chunk records of any size and content, context fields. Nothing may crash, touch memory
// outside what the host handed over, or leave a value out of range.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mivra/aax/client.h"
#include "fuzz/hostcalls.h"
#include "tests/mivra/client/testclient.h"

namespace {

using namespace mivra;
using namespace mivra::testutil;

// An AAX_IString backed by a std::string; the plug-in can read it through Get and overwrite it
// through Set, which copies the C string.
class Text final : public AAX_IString {
public:
    uint32_t Length() const override { return uint32_t(text.size()); }
    const char* Get() const override { return text.c_str(); }
    void Set(const char* t) override { text = t; }
    std::string text;
};


} // namespace

// Each input gets a fresh adapter around a TestClient and drives it through the V3
// effect-parameters interface; that interface is released once, at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AAXClient* adapter = createACFObject<AAXClient>(nullptr, createClient<TestClient>(TestClientOptions{}));
    void* table = nullptr;
    adapter->QueryInterface(IID_IACFEffectParameters_V3, &table);
    auto& fx = *static_cast<AAX_IACFEffectParameters_V3*>(table);
    corvane_fuzz::HostCallReader in{data, size};
    // At most 64 steps, stopping early once the input is used up.
    for (int step = 0; step < 64 && in.size > 0; ++step) {
        std::string id = in.text();
        // When the byte is a multiple of 4, the identifier read above is replaced by the fixed
        // MasterBypassID.
        if (in.take<uint8_t>() % 4 == 0) id = "MasterBypassID";
        Text text;
        double value = 0.0;
        switch (in.take<uint8_t>() % 8) {
        case 0:
            fx.SetParameterNormalizedValue(id.c_str(), in.take<double>());
            break;
        case 1:
            fx.SetParameterNormalizedRelative(id.c_str(), in.take<double>());
            break;
        case 2:
            text.text = in.text();
            fx.GetParameterValueFromString(id.c_str(), &value, &text);
            break;
        case 3:
            fx.GetParameterStringFromValue(id.c_str(), in.take<double>(), &text, 0);
            // The lengths are signed bytes, so zero and negative lengths reach the plug-in.
            fx.GetParameterValueString(id.c_str(), &text, in.take<int8_t>());
            fx.GetParameterNameOfLength(id.c_str(), &text, in.take<int8_t>());
            break;
        case 4: { // a record of any capacity
            // Capacity 0-255. The record holds the header plus exactly that many data bytes, and
            // its size field says so.
            uint32_t capacity = in.take<uint8_t>();
            std::vector<uint8_t> record(offsetof(AAX_SPlugInChunk, data) + capacity);
            reinterpret_cast<AAX_SPlugInChunk*>(record.data())->size = capacity;
            fx.GetChunk(AAXClient::kChunkID, reinterpret_cast<AAX_SPlugInChunk*>(record.data()));
            break;
        }
        case 5: { // the rest of the input as a chunk
            // Takes all remaining input; setting in.size to 0 ends the loop after this step's
            // range check.
            std::vector<uint8_t> record(offsetof(AAX_SPlugInChunk, data) + in.size);
            auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
            chunk->size = uint32_t(in.size);
            if (in.size > 0) std::memcpy(chunk->data, in.data, in.size);
            bool equal = false;
            fx.CompareActiveChunk(chunk, &equal);
            fx.SetChunk(AAXClient::kChunkID, chunk);
            in.size = 0;
            break;
        }
        case 6: {
            uint8_t field[16] = {};
            // A length of 0-16, never more than the 16-byte field.
            fx.ResetFieldData(in.take<int8_t>(), field, in.take<uint8_t>() % 17);
            break;
        }
        default: {
            // Any int32, negative values included.
            int32_t index = in.take<int32_t>();
            fx.GetParameterIDFromIndex(index, &text);
            int32_t back = 0;
            fx.GetParameterIndex(id.c_str(), &back);
            break;
        }
        }
        // After each step every parameter's normalized value must lie in [0, 1]; NaN fails both
        // comparisons and also aborts.
        for (int i = 0; i < adapter->client().numParams(); ++i) {
            double n = adapter->client().param(i)->getNormalized();
            if (!(n >= 0.0 && n <= 1.0)) std::abort();
        }
    }
    fx.Release();
    return 0;
}
