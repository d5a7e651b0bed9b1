// Feeds arbitrary bytes to the FXB bank reader. A refused bank yields no preset; an accepted one
// yields presets of exactly one finite value in [0, 1] per parameter.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "mivra/client/preset.h"
#include "tests/mivra/client/testclient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace mivra;
    static testutil::TestClient* client = createClient<testutil::TestClient>();
    for (int maxCount : {-1, 11}) {
        bool err = false;
        const char* error = nullptr;
        Vec<Preset*> presets = loadPresetsFromFXB(*client, data, size, maxCount, &err, &error);
        if (err != (error != nullptr)) std::abort();
        if (err && presets.length() != 0) std::abort();
        if (maxCount != -1 && presets.length() > size_t(maxCount)) std::abort();
        for (Preset* p : presets) {
            if (std::strlen(p->name()) > 28) std::abort();
            if (p->normalizedValues().length() != size_t(client->numParams())) std::abort();
            for (float v : p->normalizedValues())
                if (!(v >= 0.0f && v <= 1.0f)) std::abort();
        }
        destroyPresets(presets);
    }
    return 0;
}
