// The output of the pitch shifter, and of the whole chain, bit for bit: speed work on the audio
// path must leave every sample where it was. Each row renders one kind of input the quality
// benchmark uses through one factory preset (the shifter alone with the settings the chain
// gives it for that preset, or the whole chain through the client as a host drives it) and
// compares a hash of every output sample, and of the display spectra, with the one recorded
// when the row was written. A failing row names the input, the rate and the preset.
//
// The recorded hashes hold on any x86-64 machine: the arithmetic is IEEE single and double
// precision without contraction, and the transform gives the same bits with or without AVX.
// If a change of the arithmetic is intended, record the new hashes that the failure prints
// and say why in the commit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>

#include "clientharness.h"
#include "mivra/client/preset.h"
#include "pghit/pitchshift.h"
#include "plugin/corvaneclient.h"
#include "plugin/parameters.h"
#include "plugin/signalchain.h"
#include "tests/pghit/voice_signals.h"

namespace {

using pghit::testutil::Stereo;
using pghit::testutil::hashSamples;

constexpr int kSlice = 128;
constexpr int kHostBlock = 512;
constexpr int kSpectrumEvery = 8; // slices; about the chain's 40 display spectra a second

enum class Input { speech, vowel, chord, clicks, music };

const char* nameOf(Input input) {
    switch (input) {
    case Input::speech: return "speech";
    case Input::vowel: return "vowel";
    case Input::chord: return "chord";
    case Input::clicks: return "clicks";
    case Input::music: return "music";
    }
    return "?";
}

// Short pieces of the quality benchmark's inputs, made once per rate.
const Stereo& inputOf(Input input, int sampleRate) {
    static std::map<std::pair<Input, int>, Stereo> made;
    auto key = std::make_pair(input, sampleRate);
    auto it = made.find(key);
    if (it != made.end()) return it->second;
    Stereo x;
    switch (input) {
    case Input::speech: {
        std::vector<float> spoken = pghit::testutil::speech(pghit::testutil::kSpokenPhrase, sampleRate);
        spoken.resize(size_t(1.5 * sampleRate)); // "Shift the voice a little"
        x = pghit::testutil::stereoImage(spoken, sampleRate);
        break;
    }
    case Input::vowel: x = pghit::testutil::sungVowel(sampleRate, 1); break;
    case Input::chord: x = pghit::testutil::tones({220.0, 277.18, 329.63}, sampleRate, 0.6, 0.35); break;
    case Input::clicks: x = pghit::testutil::clickTrain(sampleRate, 0.75); break;
    case Input::music: x = pghit::testutil::music(sampleRate, 0.6); break;
    }
    return made.emplace(key, std::move(x)).first->second;
}

constexpr int kPresetCount = 11;

// One rendering: an input at a rate through a factory preset, on the preset's engine ("I2") or
// switched to "I1".
struct Row {
    Input input;
    int sampleRate;
    int preset;
    bool engineI1;
};

std::string keyOf(const Row& row) {
    return std::string(nameOf(row.input)) + " " + std::to_string(row.sampleRate) + " " + std::to_string(row.preset) +
           (row.engineI1 ? " I1" : " I2");
}

// The chain's settings with the row's preset loaded (and its engine).
plugin::ChainSettings settingsOf(const Row& row) {
    plugin::testutil::ClientHandle client(plugin::createCorvaneClient());
    EXPECT_TRUE(client->presetBank().loadPresetFromHost(row.preset));
    plugin::ChainSettings s = static_cast<plugin::CorvaneClient&>(*client).readSettings();
    if (row.engineI1) s.engine = 0;
    return s;
}

// The shifter alone: output of slot 0 and a display spectrum every few slices.
uint64_t shifterHash(const Row& row) {
    const Stereo& input = inputOf(row.input, row.sampleRate);
    const plugin::ChainSettings s = settingsOf(row);
    const plugin::ShifterSettings settings = plugin::shifterSettings(s, plugin::EqualiserGains::of(s), 2);
    pghit::PitchShifter shifter;
    shifter.initialize(float(row.sampleRate), 2, kSlice);
    float levels[192];
    uint64_t hash = 0xcbf29ce484222325ull;
    const size_t frames = input[0].size();
    for (size_t pos = 0, slice = 0; pos < frames; pos += kSlice, ++slice) {
        const int n = int(std::min(frames - pos, size_t(kSlice)));
        const float* in[2] = {input[0].data() + pos, input[1].data() + pos};
        const bool wanted = slice % kSpectrumEvery == 0;
        bool ready = false;
        shifter.nextBuffer(in, n, {&settings.voice, 1}, settings.stereoLink, settings.quality, wanted, ready, n / 2, 0,
                           levels, 192, 20.0f, 20000.0f);
        for (int c = 0; c < 2; ++c) hash = hashSamples(shifter.voiceOutput(0, c), size_t(n), hash);
        if (wanted && ready) hash = hashSamples(levels, 192, hash);
    }
    return hash;
}

// The whole chain through the client, in host blocks.
uint64_t chainHash(const Row& row) {
    plugin::testutil::ClientHandle client(plugin::createCorvaneClient());
    EXPECT_TRUE(client->presetBank().loadPresetFromHost(row.preset));
    if (row.engineI1) plugin::testutil::setValue(*client, plugin::param::engine, 0);
    return hashSamples(plugin::testutil::render(*client, inputOf(row.input, row.sampleRate), row.sampleRate,
                                               kHostBlock, plugin::testutil::fixedBlocks(kHostBlock)));
}

// Every preset, every input, both rates and both engines at least once.
std::vector<Row> shortRows() {
    return {{Input::speech, 44100, 0, false}, {Input::speech, 44100, 2, false}, {Input::speech, 44100, 5, false},
            {Input::speech, 44100, 8, false}, {Input::speech, 44100, 9, false}, {Input::speech, 48000, 3, false},
            {Input::speech, 44100, 6, true},  {Input::vowel, 44100, 4, false},  {Input::vowel, 48000, 7, true},
            {Input::chord, 44100, 10, false}, {Input::clicks, 44100, 1, false}, {Input::music, 48000, 0, true}};
}

#ifdef IDENTITY_FULL_TABLE
// Besides those, every preset on every input at both rates; speech also with "I1".
std::vector<Row> rows() {
    std::vector<Row> out = shortRows();
    for (Input input : {Input::speech, Input::vowel, Input::chord, Input::clicks, Input::music})
        for (int rate : {44100, 48000})
            for (int preset = 0; preset < kPresetCount; ++preset)
                for (bool engineI1 : {false, true}) {
                    const Row row{input, rate, preset, engineI1};
                    const bool listed = std::any_of(out.begin(), out.end(), [&](const Row& r) { return keyOf(r) == keyOf(row); });
                    if (!listed && (!engineI1 || input == Input::speech)) out.push_back(row);
                }
    return out;
}
#else
std::vector<Row> rows() { return shortRows(); }
#endif

// What a failure prints is the table row to record if the change was meant.
void checkRows(const char* what, const std::map<std::string, uint64_t>& recorded, uint64_t (*hashOf)(const Row&)) {
    for (const Row& row : rows()) {
        const std::string key = keyOf(row);
        const uint64_t got = hashOf(row);
        auto it = recorded.find(key);
        const bool known = it != recorded.end();
        EXPECT_TRUE(known && it->second == got) << what << ": " << key << (known ? " changed" : " not recorded");
        if (!known || it->second != got) std::printf("    {\"%s\", 0x%016" PRIx64 "},\n", key.c_str(), got);
    }
}

// Recorded hashes, by input, rate, preset and engine.
const std::map<std::string, uint64_t> kShifterHashes = {
    {"chord 44100 0 I2", 0x23a97fcca26a0090},
    {"chord 44100 1 I2", 0xd30f7afa76c5b24c},
    {"chord 44100 10 I2", 0xc52b791d1c84db01},
    {"chord 44100 2 I2", 0xf072ecd252667241},
    {"chord 44100 3 I2", 0x14aa47e4f75af349},
    {"chord 44100 4 I2", 0x0dcfff063ab3a920},
    {"chord 44100 5 I2", 0x43e15d8cd92b0f5c},
    {"chord 44100 6 I2", 0x87019872d5b7efe5},
    {"chord 44100 7 I2", 0x0cdc4d3c34d31088},
    {"chord 44100 8 I2", 0x22717aaa2b1a8250},
    {"chord 44100 9 I2", 0xf41d90c038c5e8b8},
    {"chord 48000 0 I2", 0x50cab1786b7802e5},
    {"chord 48000 1 I2", 0x0f394868e1d3150f},
    {"chord 48000 10 I2", 0x758e45fdc2f26bd1},
    {"chord 48000 2 I2", 0xf7495409e9496a7f},
    {"chord 48000 3 I2", 0x0a87f6806b060a3d},
    {"chord 48000 4 I2", 0x74a921110bf82d00},
    {"chord 48000 5 I2", 0x2d62554e41a2b865},
    {"chord 48000 6 I2", 0xca5da7c0ad995611},
    {"chord 48000 7 I2", 0x14be3167a5b9f12b},
    {"chord 48000 8 I2", 0x479292698c3037cd},
    {"chord 48000 9 I2", 0x6e71ce2fdaadd936},
    {"clicks 44100 0 I2", 0x3a6fa79e7fa3fdff},
    {"clicks 44100 1 I2", 0xe353d2cb191d34c8},
    {"clicks 44100 10 I2", 0x1207150d1037a049},
    {"clicks 44100 2 I2", 0xc8e025832d3795a0},
    {"clicks 44100 3 I2", 0xadfb77362481689e},
    {"clicks 44100 4 I2", 0xbe27f1034c5cea0c},
    {"clicks 44100 5 I2", 0xeb01b460279138e0},
    {"clicks 44100 6 I2", 0xf1a75767512ba47e},
    {"clicks 44100 7 I2", 0x07b4ebcd36a12041},
    {"clicks 44100 8 I2", 0x5ffc293b870e9289},
    {"clicks 44100 9 I2", 0x023a18ef4175d54f},
    {"clicks 48000 0 I2", 0x5bbdf2871a837d94},
    {"clicks 48000 1 I2", 0xf1b8585cd20b1b1e},
    {"clicks 48000 10 I2", 0x68ea2ca8c05f4f7e},
    {"clicks 48000 2 I2", 0x1e980ca3acf6bb66},
    {"clicks 48000 3 I2", 0x6a9a570ea60f17ea},
    {"clicks 48000 4 I2", 0x658e4a6698a10983},
    {"clicks 48000 5 I2", 0x52042da2ebb6eaa0},
    {"clicks 48000 6 I2", 0xae378a7f282d3645},
    {"clicks 48000 7 I2", 0xf9b93e5b9540e357},
    {"clicks 48000 8 I2", 0x6f8251acdd1ff73f},
    {"clicks 48000 9 I2", 0x4a838087be2ff954},
    {"music 44100 0 I2", 0xfdf4607b47038568},
    {"music 44100 1 I2", 0x33c08bb35f0c4e6a},
    {"music 44100 10 I2", 0x51bcc24b052deb12},
    {"music 44100 2 I2", 0xcb0a5692dcef7658},
    {"music 44100 3 I2", 0xd3abc51d604660af},
    {"music 44100 4 I2", 0x45ea39bbd36a52f6},
    {"music 44100 5 I2", 0xbb2d2e4b21582866},
    {"music 44100 6 I2", 0x6fb2cd09fbcf6dba},
    {"music 44100 7 I2", 0x5d55f6a7d9b29c0a},
    {"music 44100 8 I2", 0x8b5fd603e0ca9cbd},
    {"music 44100 9 I2", 0x023b8bbe171019f9},
    {"music 48000 0 I1", 0x8b3e9f3053eea22f},
    {"music 48000 0 I2", 0x58dccc5586013a95},
    {"music 48000 1 I2", 0xf9a5b96237d8f1e6},
    {"music 48000 10 I2", 0x07a918a99a57532b},
    {"music 48000 2 I2", 0x99043fda5e0b9854},
    {"music 48000 3 I2", 0xda657f50aeb5bd61},
    {"music 48000 4 I2", 0x82abedb90d1efde6},
    {"music 48000 5 I2", 0x477f7e8ff37a6ae0},
    {"music 48000 6 I2", 0x2cd7acad56344d78},
    {"music 48000 7 I2", 0x28ab45b6c2b18420},
    {"music 48000 8 I2", 0xf7e7d2b2c2c4ef56},
    {"music 48000 9 I2", 0x8e06a16282300289},
    {"speech 44100 0 I1", 0x2cab6bf1d4ac86e7},
    {"speech 44100 0 I2", 0xb80086f6403d3818},
    {"speech 44100 1 I1", 0x8f19fd551cfe548d},
    {"speech 44100 1 I2", 0x133e8fee2a7d4ce7},
    {"speech 44100 10 I1", 0x4a13425ed5a9a14d},
    {"speech 44100 10 I2", 0xf93f4bcbfc29a7e9},
    {"speech 44100 2 I1", 0xbb0adacc6e8a34b4},
    {"speech 44100 2 I2", 0x7079ebe442405570},
    {"speech 44100 3 I1", 0x3c442e7449ad58dc},
    {"speech 44100 3 I2", 0xb21339e19119a816},
    {"speech 44100 4 I1", 0x880dc74ca2aa84c0},
    {"speech 44100 4 I2", 0xdf70db7adda63fab},
    {"speech 44100 5 I1", 0x348c65c49558ba73},
    {"speech 44100 5 I2", 0xabb5de52080e89bb},
    {"speech 44100 6 I1", 0xee84866972285074},
    {"speech 44100 6 I2", 0xa4b5b442c63f8d8a},
    {"speech 44100 7 I1", 0x614a9ea4f782cb12},
    {"speech 44100 7 I2", 0xbb37490c2a2e2e18},
    {"speech 44100 8 I1", 0x5391b113131163ec},
    {"speech 44100 8 I2", 0x7518621e93a237e5},
    {"speech 44100 9 I1", 0xda860a9b5074f891},
    {"speech 44100 9 I2", 0x1bf3325a54fde969},
    {"speech 48000 0 I1", 0x4045347d02753f2f},
    {"speech 48000 0 I2", 0xcaba4fc13085e510},
    {"speech 48000 1 I1", 0x8a0fbdacb6fc53ef},
    {"speech 48000 1 I2", 0x50a91079d5476d9d},
    {"speech 48000 10 I1", 0xb91e6f09818e1e47},
    {"speech 48000 10 I2", 0xe2e2d68a812d3b5e},
    {"speech 48000 2 I1", 0x07fb42653824c612},
    {"speech 48000 2 I2", 0x93aaeb9988a43865},
    {"speech 48000 3 I1", 0x3833ebbe4a6edd53},
    {"speech 48000 3 I2", 0x723298789932eac2},
    {"speech 48000 4 I1", 0x1e8115c128898fa6},
    {"speech 48000 4 I2", 0xdfc4cc6578d070c6},
    {"speech 48000 5 I1", 0xa5f495dad548b945},
    {"speech 48000 5 I2", 0xd4b15078c8700822},
    {"speech 48000 6 I1", 0x00ea6216bf1bd452},
    {"speech 48000 6 I2", 0x63a636de9d4d1a7b},
    {"speech 48000 7 I1", 0x6bdee3f21afe4680},
    {"speech 48000 7 I2", 0x40565bd0b4b340c1},
    {"speech 48000 8 I1", 0x9fa41dde7d064411},
    {"speech 48000 8 I2", 0x38ce6a684f6d193f},
    {"speech 48000 9 I1", 0xfe46a63ebc199133},
    {"speech 48000 9 I2", 0xf479033a6bcc17b3},
    {"vowel 44100 0 I2", 0xe3f4726814f6ecd9},
    {"vowel 44100 1 I2", 0x4bb31a8c209b607b},
    {"vowel 44100 10 I2", 0x39c70f22a77ed395},
    {"vowel 44100 2 I2", 0x1270ee9a8189bb00},
    {"vowel 44100 3 I2", 0xecc1d0bc2c6cb1e7},
    {"vowel 44100 4 I2", 0xbd2974653490ffcd},
    {"vowel 44100 5 I2", 0x24356ef6cff22454},
    {"vowel 44100 6 I2", 0x101b0e95c163ae5c},
    {"vowel 44100 7 I2", 0x0cc01541169fe92e},
    {"vowel 44100 8 I2", 0xc81793263b538243},
    {"vowel 44100 9 I2", 0xe710405a540e8c87},
    {"vowel 48000 0 I2", 0xc70019746dd2561b},
    {"vowel 48000 1 I2", 0xf0b7fd9ed8906687},
    {"vowel 48000 10 I2", 0xf90e358a451ae05c},
    {"vowel 48000 2 I2", 0x09b817137b32140b},
    {"vowel 48000 3 I2", 0x43f05f52c3646a0d},
    {"vowel 48000 4 I2", 0x851ee062872e8176},
    {"vowel 48000 5 I2", 0x46444c4a60282dc7},
    {"vowel 48000 6 I2", 0x968fc04a976eadb2},
    {"vowel 48000 7 I1", 0xf09aa1deb0707acb},
    {"vowel 48000 7 I2", 0x7281b33895f27b03},
    {"vowel 48000 8 I2", 0x466c40e296ad47dc},
    {"vowel 48000 9 I2", 0xd9246a29ad262f07},
};

const std::map<std::string, uint64_t> kChainHashes = {
    {"chord 44100 0 I2", 0x340e46c83fe32bde},
    {"chord 44100 1 I2", 0x6b7bbcbbcac38055},
    {"chord 44100 10 I2", 0xb9b3f59c8568c390},
    {"chord 44100 2 I2", 0xb207f57dc177ea68},
    {"chord 44100 3 I2", 0xb5500afabae8f551},
    {"chord 44100 4 I2", 0x83216ecba095642c},
    {"chord 44100 5 I2", 0xb195c1c5bbc4c9f4},
    {"chord 44100 6 I2", 0xa9fb2cd3d7455c09},
    {"chord 44100 7 I2", 0x085770cdfafff3d2},
    {"chord 44100 8 I2", 0x65da420a98d0db8c},
    {"chord 44100 9 I2", 0xae3036a1362ad12b},
    {"chord 48000 0 I2", 0x655810b35fed796b},
    {"chord 48000 1 I2", 0x36c6a2637de1a3d4},
    {"chord 48000 10 I2", 0x2e74c973af88236a},
    {"chord 48000 2 I2", 0x958272df67234f1c},
    {"chord 48000 3 I2", 0x3b7aba416b9840d4},
    {"chord 48000 4 I2", 0x57c705eff6bbb01a},
    {"chord 48000 5 I2", 0xbd19d469df603175},
    {"chord 48000 6 I2", 0x2d1fdd1f49df22c3},
    {"chord 48000 7 I2", 0xd83e378c93ca4f31},
    {"chord 48000 8 I2", 0xa27580317e666ae7},
    {"chord 48000 9 I2", 0x0db6ddc60534f53d},
    {"clicks 44100 0 I2", 0xf8ef09c85dd816e8},
    {"clicks 44100 1 I2", 0xf0176baed5b9d3cd},
    {"clicks 44100 10 I2", 0x38df5dc09dd93fa1},
    {"clicks 44100 2 I2", 0x899992a53dd6e570},
    {"clicks 44100 3 I2", 0x2bff20c183324d4e},
    {"clicks 44100 4 I2", 0xcbd1101e97275de8},
    {"clicks 44100 5 I2", 0x7bc6e4858c75bdc8},
    {"clicks 44100 6 I2", 0x2e7b5a8084777d41},
    {"clicks 44100 7 I2", 0xe4cfb9ae4df78428},
    {"clicks 44100 8 I2", 0x0d8030c7a6b1cdb0},
    {"clicks 44100 9 I2", 0x00b99abe570287d0},
    {"clicks 48000 0 I2", 0xf0015dc75a7a4918},
    {"clicks 48000 1 I2", 0x08f4555a378dc374},
    {"clicks 48000 10 I2", 0xf6a5a6010c8eec5b},
    {"clicks 48000 2 I2", 0x0c71694435aece73},
    {"clicks 48000 3 I2", 0xe46547e365e3bb9a},
    {"clicks 48000 4 I2", 0x1d8ec5370e6ee258},
    {"clicks 48000 5 I2", 0xc98300c5a3695a7f},
    {"clicks 48000 6 I2", 0x554b7d4e584bddb0},
    {"clicks 48000 7 I2", 0xc9d44ee1708a6dcf},
    {"clicks 48000 8 I2", 0x1e3405e950701e8b},
    {"clicks 48000 9 I2", 0x26c17defce4266c0},
    {"music 44100 0 I2", 0x924e3d4d54aa9246},
    {"music 44100 1 I2", 0xe3824276e2fdfbf9},
    {"music 44100 10 I2", 0x8f541b3e3a08d9b9},
    {"music 44100 2 I2", 0x73bb1faeca007766},
    {"music 44100 3 I2", 0x2da755180c012b42},
    {"music 44100 4 I2", 0x32833bdd426d3526},
    {"music 44100 5 I2", 0x2cbf642f85d7cec6},
    {"music 44100 6 I2", 0x268f1a2b25a7cdd4},
    {"music 44100 7 I2", 0x5ed782a0cb300271},
    {"music 44100 8 I2", 0xa4079632d52cab42},
    {"music 44100 9 I2", 0x2d02a94521ebd510},
    {"music 48000 0 I1", 0x1ac7ab6fc0cfd67b},
    {"music 48000 0 I2", 0x4c0a1e3479d38f96},
    {"music 48000 1 I2", 0xb637d50c2848fc06},
    {"music 48000 10 I2", 0x7732c6a3e600185b},
    {"music 48000 2 I2", 0xfba42eb196e77025},
    {"music 48000 3 I2", 0x4f55ce21b2feffe3},
    {"music 48000 4 I2", 0xaf39106c3d738857},
    {"music 48000 5 I2", 0x3d296564dac33f92},
    {"music 48000 6 I2", 0x3ab62bee1a90a0f4},
    {"music 48000 7 I2", 0xa0d6a3be789e1f04},
    {"music 48000 8 I2", 0x8fa5351aeefdcdb0},
    {"music 48000 9 I2", 0x4f862906166f2375},
    {"speech 44100 0 I1", 0x9446eae944704b21},
    {"speech 44100 0 I2", 0x750dd806cbec0260},
    {"speech 44100 1 I1", 0xedec1f3a2363dacc},
    {"speech 44100 1 I2", 0xedcf329fe1e88a94},
    {"speech 44100 10 I1", 0xb4fd57443457e5d7},
    {"speech 44100 10 I2", 0x085a404fe9f627ca},
    {"speech 44100 2 I1", 0x3d33a34d5bf7f45b},
    {"speech 44100 2 I2", 0xed66953d1ebe8446},
    {"speech 44100 3 I1", 0xf5774d88dded300b},
    {"speech 44100 3 I2", 0x009f93ac1ac1389c},
    {"speech 44100 4 I1", 0xae08aeef030b195c},
    {"speech 44100 4 I2", 0x7dd67918b5496440},
    {"speech 44100 5 I1", 0x3902f4544b449d90},
    {"speech 44100 5 I2", 0x92afff139910412a},
    {"speech 44100 6 I1", 0x83901783b1ecd9fb},
    {"speech 44100 6 I2", 0xe15c7c2136dc9c34},
    {"speech 44100 7 I1", 0x5af212c43f010fa3},
    {"speech 44100 7 I2", 0x11d1f35d23860e5f},
    {"speech 44100 8 I1", 0x6c3aaf3157b9cf65},
    {"speech 44100 8 I2", 0x5428183bc2df452f},
    {"speech 44100 9 I1", 0xeff5a01432f2c11b},
    {"speech 44100 9 I2", 0x98a18f140d7b1b43},
    {"speech 48000 0 I1", 0x159f4a4d9958c7ee},
    {"speech 48000 0 I2", 0x3060a90cca240bbf},
    {"speech 48000 1 I1", 0x7e5c74d37ef86d80},
    {"speech 48000 1 I2", 0x53d8fc33df038234},
    {"speech 48000 10 I1", 0x16cd3d28464fbc4e},
    {"speech 48000 10 I2", 0x3b19b3e27a1d0d1a},
    {"speech 48000 2 I1", 0xf2a4024999afea2f},
    {"speech 48000 2 I2", 0xcbb84c479707cedb},
    {"speech 48000 3 I1", 0xe21ea142492c789b},
    {"speech 48000 3 I2", 0xd423442fc7a57bc3},
    {"speech 48000 4 I1", 0x34992eb548fff22a},
    {"speech 48000 4 I2", 0x54dc312cef0a4a4a},
    {"speech 48000 5 I1", 0x3f16d3c471a2f9aa},
    {"speech 48000 5 I2", 0x1b3f1119e3f14e4c},
    {"speech 48000 6 I1", 0x3f1d0a1b52f4ca3e},
    {"speech 48000 6 I2", 0x9c7fd241002f3beb},
    {"speech 48000 7 I1", 0x00eab70804864fab},
    {"speech 48000 7 I2", 0x9ecc1911e455105a},
    {"speech 48000 8 I1", 0x4de1fa5aac8bc192},
    {"speech 48000 8 I2", 0xf8a98985e12098af},
    {"speech 48000 9 I1", 0x996a0c95dae3a614},
    {"speech 48000 9 I2", 0xc558802cf0b4a3eb},
    {"vowel 44100 0 I2", 0x1608ebf6e875d9de},
    {"vowel 44100 1 I2", 0xe2d524d6a6815c52},
    {"vowel 44100 10 I2", 0xa8e79edf285b974c},
    {"vowel 44100 2 I2", 0xab36226ea908a4db},
    {"vowel 44100 3 I2", 0x8246791b43050f43},
    {"vowel 44100 4 I2", 0x61600191d5ea5a77},
    {"vowel 44100 5 I2", 0x728c8df917f30e29},
    {"vowel 44100 6 I2", 0x06eed4328ca66162},
    {"vowel 44100 7 I2", 0x8b51c62ec089f5e5},
    {"vowel 44100 8 I2", 0x334763567fea7f02},
    {"vowel 44100 9 I2", 0x7bf9b1c50149ad07},
    {"vowel 48000 0 I2", 0xce0d9fd1d3c39cd9},
    {"vowel 48000 1 I2", 0x1bcfc9192e2fb388},
    {"vowel 48000 10 I2", 0x70ee75e3e5dbef23},
    {"vowel 48000 2 I2", 0x31ab4c51cd8effb5},
    {"vowel 48000 3 I2", 0x3295e2481d71d355},
    {"vowel 48000 4 I2", 0x6d1a31567ca6e4fd},
    {"vowel 48000 5 I2", 0xfb090412c0020f1a},
    {"vowel 48000 6 I2", 0xc1411313c50bc60f},
    {"vowel 48000 7 I1", 0x47ba0c7036e90019},
    {"vowel 48000 7 I2", 0x3b32bab49dabf5ae},
    {"vowel 48000 8 I2", 0x898b52c19b4e5c24},
    {"vowel 48000 9 I2", 0xdb2f95962daafca6},
};

// The full table's tests need names of their own: CTest keeps one set of properties per name,
// and the long label given to the full table's tests would also take the short ones out of the
// default runs.
#ifdef IDENTITY_FULL_TABLE
#define IDENTITY_SUITE OutputIdentityFullTable
#else
#define IDENTITY_SUITE OutputIdentity
#endif

TEST(IDENTITY_SUITE, ShifterAloneMatchesItsRecordedHashes) { checkRows("shifter", kShifterHashes, shifterHash); }

TEST(IDENTITY_SUITE, ChainMatchesItsRecordedHashes) { checkRows("chain", kChainHashes, chainHash); }

} // namespace
