#include "mivra/core/cpufeatures.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace mivra::cpu {
namespace {

// The answers' bits as the processor manuals number them (Intel SDM vol. 2, CPUID; vol. 1, XCR0).
constexpr uint32_t SSE42 = 1u << 20, OSXSAVE = 1u << 27, AVX = 1u << 28; // leaf 1, ECX
constexpr uint32_t AVX2 = 1u << 5, F = 1u << 16, DQ = 1u << 17, BW = 1u << 30, VL = 1u << 31; // leaf 7, EBX
constexpr uint64_t X87 = 1, XMM = 2, YMM = 4, OPMASK = 32, ZMM_HI256 = 64, HI16_ZMM = 128; // XCR0

constexpr uint32_t kAVXChip = SSE42 | OSXSAVE | AVX, k512 = F | BW | DQ | VL;
constexpr uint64_t kYMM = X87 | XMM | YMM, kZMM = kYMM | OPMASK | ZMM_HI256 | HI16_ZMM; // the state saved

struct Processor {
    const char* what;
    Features features;
    bool offers128, offers256, offers512;
    int widest[3]; // under the caps none, 128 and 256
    bool float256[3]; // the same
};

// Worked out from what each target set lets the compiler emit: 256 is AVX2 (with AVX), 512 is
// F+BW+DQ+VL (with AVX2), and each needs the system to save the registers it widens.
// clang-format off
const Processor kProcessors[] = {
    // {what, {leaf 1 ECX, leaf 7 EBX, XCR0, 512-bit state on demand},
    //  offers 128, 256, 512, widest and float256 under the caps none, 128 and 256}
    {"no SSE4.2 (cannot run)",    {0, 0, 0, false},
     false, false, false, {128, 128, 128}, {false, false, false}},
    {"SSE4.2 only, no XSAVE",     {SSE42, 0, 0, false},
     true, false, false,  {128, 128, 128}, {false, false, false}},
    {"AVX without AVX2",          {kAVXChip, 0, kYMM, false},
     true, false, false,  {128, 128, 128}, {true, false, true}},
    {"AVX and AVX2",              {kAVXChip, AVX2, kYMM, false},
     true, true, false,   {256, 128, 256}, {true, false, true}},
    {"AVX-512 F alone",           {kAVXChip, AVX2 | F, kZMM, false},
     true, true, false,   {256, 128, 256}, {true, false, true}},
    {"AVX-512 F+BW+DQ+VL",        {kAVXChip, AVX2 | k512, kZMM, false},
     true, true, true,    {512, 128, 256}, {true, false, true}},
    // The system's part.
    {"AVX2, no YMM state",        {kAVXChip, AVX2, X87 | XMM, false},
     true, false, false,  {128, 128, 128}, {false, false, false}},
    {"AVX2, OSXSAVE clear",       {SSE42 | AVX, AVX2, kYMM, false},
     true, false, false,  {128, 128, 128}, {false, false, false}},
    {"F+BW+DQ+VL, no ZMM state",  {kAVXChip, AVX2 | k512, kYMM, false},
     true, true, false,   {256, 128, 256}, {true, false, true}},
    {"F+BW+DQ+VL, ZMM on demand", {kAVXChip, AVX2 | k512, kYMM, true},
     true, true, true,    {512, 128, 256}, {true, false, true}},
    {"F+BW+DQ+VL, no AVX2 bit",   {kAVXChip, k512, kZMM, false},
     true, false, false,  {128, 128, 128}, {true, false, true}},
    {"F+BW+DQ without VL",        {kAVXChip, AVX2 | F | BW | DQ, kZMM, false},
     true, true, false,   {256, 128, 256}, {true, false, true}},
};
// clang-format on

TEST(CpuFeatures, EachWidthNeedsItsInstructionSetsAndTheirSavedRegisters) {
    for (const Processor& p : kProcessors) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(offersFor(p.features, 128), p.offers128);
        EXPECT_EQ(offersFor(p.features, 256), p.offers256);
        EXPECT_EQ(offersFor(p.features, 512), p.offers512);
        const int caps[] = {0, 128, 256};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << "cap " << caps[i]);
            EXPECT_EQ(widestFor(p.features, caps[i]), p.widest[i]);
            // The wide widths nest: the loops may run at each up to the widest, and at no other.
            EXPECT_EQ(allowsFor(p.features, 128, caps[i]), p.offers128);
            for (const int bits : {256, 512})
                EXPECT_EQ(allowsFor(p.features, bits, caps[i]), bits <= p.widest[i]) << bits;
            EXPECT_EQ(allowsFloat256For(p.features, caps[i]), p.float256[i]);
        }
    }
}

TEST(CpuFeatures, OnlyTheThreeWidthsAreOffered) {
    const Features everything{kAVXChip, AVX2 | k512, kZMM, true};
    for (const int bits : {0, 64, 127, 129, 192, 384, 1024, -128}) EXPECT_FALSE(offersFor(everything, bits)) << bits;
}

TEST(CpuFeatures, CapsBetweenTheWidthsHoldTheNarrowerOne) {
    const Features everything{kAVXChip, AVX2 | k512, kZMM, false};
    const struct {
        int cap, widest;
        bool float256;
    } rows[] = {
        {64, 128, false}, {200, 128, false}, {511, 256, true}, {4096, 512, true}, {-5, 512, true},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(widestFor(everything, r.cap), r.widest) << "cap " << r.cap;
        EXPECT_EQ(allowsFloat256For(everything, r.cap), r.float256) << "cap " << r.cap;
    }
}

// The answers read from this processor, held against the compiler's own reading of them.
TEST(CpuFeatures, ThisProcessorsAnswersAgreeWithTheCompilersReading) {
    const Features& here = processorFeatures();
    EXPECT_TRUE(offers(128)) << "the program runs, so the baseline is there";
    EXPECT_EQ(offersFor(here, 256), bool(__builtin_cpu_supports("avx2")));
    EXPECT_EQ(offersFor(here, 512), __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl"));
    EXPECT_EQ(allowsFloat256For(here, 0), bool(__builtin_cpu_supports("avx")));
}

TEST(CpuFeatures, TheCapHoldsThisProcessorsLoopsNarrower) {
    const int before = cap();
    {
        CapScope scope(128);
        EXPECT_EQ(cap(), 128);
        EXPECT_EQ(widest(), 128);
        EXPECT_FALSE(allows(256));
        EXPECT_FALSE(allowsFloat256());
        capWidth(-5);
        EXPECT_EQ(cap(), 0) << "a cap that is not positive is none";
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
