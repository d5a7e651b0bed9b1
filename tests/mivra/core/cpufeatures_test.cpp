#include "mivra/core/cpufeatures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mivra::cpu {
namespace {

TEST(CpuFeatures, OffersOnlyTheThreeWidthsAndTheNarrowOneEverywhere) {
    EXPECT_TRUE(offers(128));
    for (const int bits : {0, 64, 127, 129, 192, 384, 1024, -128}) EXPECT_FALSE(offers(bits)) << bits;
    EXPECT_TRUE(!offers(512) || offers(256)) << "a processor with the 512-bit set has the 256-bit one";
    EXPECT_TRUE(!offers(256) || allowsFloat256()) << "AVX2 comes with AVX";
}

TEST(CpuFeatures, TheCapHoldsLoopsNarrowerButNeverAddsAWidth) {
    const int before = cap();
    {
        CapScope scope(256);
        const int machine = offers(512) ? 512 : offers(256) ? 256 : 128;
        const struct {
            int cap, widest;
        } rows[] = {
            {128, 128},
            {200, 128},
            {256, std::min(machine, 256)},
            {511, std::min(machine, 256)},
            {512, machine},
            {4096, machine},
            {0, machine},
            {-5, machine},
            {64, 128},
        };
        for (const auto& r : rows) {
            capWidth(r.cap);
            EXPECT_EQ(cap(), r.cap > 0 ? r.cap : 0) << "cap " << r.cap;
            EXPECT_EQ(widest(), r.widest) << "cap " << r.cap;
            for (const int bits : {128, 256, 512})
                EXPECT_EQ(allows(bits), offers(bits) && (r.cap <= 0 || bits <= r.cap))
                    << "cap " << r.cap << ", " << bits;
            if (r.cap > 0 && r.cap < 256) {
                EXPECT_FALSE(allowsFloat256()) << "cap " << r.cap;
            } else if (offers(256)) {
                EXPECT_TRUE(allowsFloat256()) << "cap " << r.cap;
            }
        }
    }
    EXPECT_EQ(cap(), before) << "the scope puts back the cap it found";
}

TEST(CpuFeatures, ReadsTheEnvironmentsCapAsAPositiveWholeNumber) {
    const struct {
        const char* text;
        int cap;
    } rows[] = {
        {nullptr, 0}, {"", 0},     {"256", 256},   {"128", 128}, {"0", 0},           {"-256", 0},
        {"256 ", 0},  {" 256", 0}, {"256bits", 0}, {"wide", 0},  {"99999999999", 0},
    };
    for (const auto& r : rows) EXPECT_EQ(parseCap(r.text), r.cap) << (r.text ? r.text : "(unset)");
}

} // namespace
} // namespace mivra::cpu
