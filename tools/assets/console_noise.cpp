// The console's 16 x 16 noise table: the two given rows, then rows of our own.

#include <utility>

#include "consolix/noise.h"
#include "tools/assets/console_pictures.h"

namespace consolix::assets {

std::vector<uint8_t> makeNoiseTable() {
    std::vector<uint8_t> table(NOISE_GIVEN_ROWS.begin(), NOISE_GIVEN_ROWS.end());
    // Rows 2-15: pairs v and 254 - v (mean exactly 127), in an order shuffled by a fixed
    // 64-bit linear congruential generator.
    constexpr size_t kGenerated = 256 - NOISE_GIVEN_ROWS.size();
    uint64_t state = 0x2545F4914F6CDD1Dull;
    const auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    };
    std::vector<uint8_t> values;
    for (size_t i = 0; i < kGenerated / 2; ++i) {
        const uint8_t v = uint8_t(next() % 255);
        values.push_back(v);
        values.push_back(uint8_t(254 - v));
    }
    for (size_t i = values.size() - 1; i > 0; --i) std::swap(values[i], values[next() % (i + 1)]);
    table.insert(table.end(), values.begin(), values.end());
    return table;
}

} // namespace consolix::assets
