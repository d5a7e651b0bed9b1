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
    {"chord 44100 1 I2", 0xbe877d9a824f5b62},
    {"chord 44100 10 I2", 0x2eaa93b9982bc715},
    {"chord 44100 2 I2", 0x3156008f88e48f64},
    {"chord 44100 3 I2", 0x7e13d338621a7a20},
    {"chord 44100 4 I2", 0x41e5a79ca9fa8ea8},
    {"chord 44100 5 I2", 0xb6aa28ee5c2bdcde},
    {"chord 44100 6 I2", 0xc94c35dbdb21e5e1},
    {"chord 44100 7 I2", 0x00073e92f088ae7a},
    {"chord 44100 8 I2", 0xa6edd8e06f2a6b51},
    {"chord 44100 9 I2", 0x44f6b85a3bc235d6},
    {"chord 48000 0 I2", 0x50cab1786b7802e5},
    {"chord 48000 1 I2", 0x67b91051fb5ca7a6},
    {"chord 48000 10 I2", 0xa5af5e19f0a03a52},
    {"chord 48000 2 I2", 0x06f557f9aaff5c29},
    {"chord 48000 3 I2", 0x53fb9b325d76938b},
    {"chord 48000 4 I2", 0xdf2e0a39197c2639},
    {"chord 48000 5 I2", 0x51cb926c0ef9a6c2},
    {"chord 48000 6 I2", 0xa642908ce5c0360c},
    {"chord 48000 7 I2", 0x63de3c85964a6ac1},
    {"chord 48000 8 I2", 0xead3d278b1752a70},
    {"chord 48000 9 I2", 0x85976f34d529db60},
    {"clicks 44100 0 I2", 0x3a6fa79e7fa3fdff},
    {"clicks 44100 1 I2", 0xe54760eeda55b5d7},
    {"clicks 44100 10 I2", 0x53b30ed91bbed544},
    {"clicks 44100 2 I2", 0xfe62bff0cfdc84d9},
    {"clicks 44100 3 I2", 0x6ddf2a11c1f12ad0},
    {"clicks 44100 4 I2", 0x483b555e02c82732},
    {"clicks 44100 5 I2", 0x705dbc1e7779dfda},
    {"clicks 44100 6 I2", 0x8633688e64839f17},
    {"clicks 44100 7 I2", 0x2fe385f147997453},
    {"clicks 44100 8 I2", 0x081cf0de7ba17993},
    {"clicks 44100 9 I2", 0x3464ff8652cbd286},
    {"clicks 48000 0 I2", 0x5bbdf2871a837d94},
    {"clicks 48000 1 I2", 0x9ec7de46c1112739},
    {"clicks 48000 10 I2", 0x3462aec7be6a650a},
    {"clicks 48000 2 I2", 0x64d48a81ac80d93d},
    {"clicks 48000 3 I2", 0x7c67d93675b0e827},
    {"clicks 48000 4 I2", 0x0274c1fd559e8a6f},
    {"clicks 48000 5 I2", 0xaf74d80476ea2b6c},
    {"clicks 48000 6 I2", 0xf9192322ce1f11a5},
    {"clicks 48000 7 I2", 0x730b827f13943ad0},
    {"clicks 48000 8 I2", 0x1b12992d63b18ba9},
    {"clicks 48000 9 I2", 0x6ed50f02584abec6},
    {"music 44100 0 I2", 0xfdf4607b47038568},
    {"music 44100 1 I2", 0xc9ed3b103d88b9b9},
    {"music 44100 10 I2", 0x295b17b202094de0},
    {"music 44100 2 I2", 0xcb0a5692dcef7658},
    {"music 44100 3 I2", 0x11381bf991ccc5b5},
    {"music 44100 4 I2", 0x774e2f20facf7421},
    {"music 44100 5 I2", 0x8ca42d7679e1e9e8},
    {"music 44100 6 I2", 0xa579aff2543800b6},
    {"music 44100 7 I2", 0x7b1c464d2ded47c4},
    {"music 44100 8 I2", 0x58e4df2718cf9396},
    {"music 44100 9 I2", 0x96f91984561dce42},
    {"music 48000 0 I1", 0x8b3e9f3053eea22f},
    {"music 48000 0 I2", 0x58dccc5586013a95},
    {"music 48000 1 I2", 0xf0e43b6929fbb9bb},
    {"music 48000 10 I2", 0x7dbd30be9d1a67d2},
    {"music 48000 2 I2", 0x85d7b1edfe353b12},
    {"music 48000 3 I2", 0x464cdd24b81be031},
    {"music 48000 4 I2", 0xfa42b38249864862},
    {"music 48000 5 I2", 0xf883f3349a1e88c0},
    {"music 48000 6 I2", 0x119ff5b1bfef9665},
    {"music 48000 7 I2", 0x8c5646679b3064c8},
    {"music 48000 8 I2", 0x0f89eef668c3b8e2},
    {"music 48000 9 I2", 0xb555ce5eeb0865c5},
    {"speech 44100 0 I1", 0x2cab6bf1d4ac86e7},
    {"speech 44100 0 I2", 0xb80086f6403d3818},
    {"speech 44100 1 I1", 0x36f0994f7b23ad8b},
    {"speech 44100 1 I2", 0x31b79853d2547f77},
    {"speech 44100 10 I1", 0x929a9f7b4083bfba},
    {"speech 44100 10 I2", 0xcd38cac47ef8a245},
    {"speech 44100 2 I1", 0x5bff364c8c8ad18f},
    {"speech 44100 2 I2", 0x8835e05d440baa68},
    {"speech 44100 3 I1", 0xe9c5ecce2baddcdf},
    {"speech 44100 3 I2", 0x0530f1328841d03b},
    {"speech 44100 4 I1", 0x73b4baf9d3238deb},
    {"speech 44100 4 I2", 0x5858a9d58e4576e2},
    {"speech 44100 5 I1", 0x21be3ba356ce5511},
    {"speech 44100 5 I2", 0xf4db7024195bb7a4},
    {"speech 44100 6 I1", 0x8d405b5ef54b557f},
    {"speech 44100 6 I2", 0x3084d4c8a796019f},
    {"speech 44100 7 I1", 0x25568033565f0209},
    {"speech 44100 7 I2", 0x44cbf6ac772e7cfc},
    {"speech 44100 8 I1", 0xe8ef8f53806baadc},
    {"speech 44100 8 I2", 0xebf69327127791b7},
    {"speech 44100 9 I1", 0xac70c76618b4e368},
    {"speech 44100 9 I2", 0xad5012ab1d003397},
    {"speech 48000 0 I1", 0x4045347d02753f2f},
    {"speech 48000 0 I2", 0xcaba4fc13085e510},
    {"speech 48000 1 I1", 0xbb91fc27761491b9},
    {"speech 48000 1 I2", 0xa5f76c3b0e9b16e8},
    {"speech 48000 10 I1", 0x2c859e6e10fb4de3},
    {"speech 48000 10 I2", 0xf6dfa34a86a5fbf2},
    {"speech 48000 2 I1", 0x88f3fffdbc71d0de},
    {"speech 48000 2 I2", 0xe2a4bed22e225e98},
    {"speech 48000 3 I1", 0x5ed8176a3c1b51b0},
    {"speech 48000 3 I2", 0x41c8f922ade57d1f},
    {"speech 48000 4 I1", 0x7f30f9e13c3cae38},
    {"speech 48000 4 I2", 0xb9311eacd0ec663f},
    {"speech 48000 5 I1", 0xd357b18b26c25c43},
    {"speech 48000 5 I2", 0xf6b15a804287c511},
    {"speech 48000 6 I1", 0x0691ab2a9f617b5a},
    {"speech 48000 6 I2", 0x111807c5433aa5fe},
    {"speech 48000 7 I1", 0xa2356355dd0c91b8},
    {"speech 48000 7 I2", 0xee3817ec573210ad},
    {"speech 48000 8 I1", 0xeb8a97ed34eeb4ef},
    {"speech 48000 8 I2", 0x6644f0b37fc825a4},
    {"speech 48000 9 I1", 0x092cb306c7c5ee2d},
    {"speech 48000 9 I2", 0x19cd729926f5bcee},
    {"vowel 44100 0 I2", 0xe3f4726814f6ecd9},
    {"vowel 44100 1 I2", 0x5855b2649d8c8e71},
    {"vowel 44100 10 I2", 0x212e2d501915ad70},
    {"vowel 44100 2 I2", 0x3cd5e494d05312e8},
    {"vowel 44100 3 I2", 0xa6f18d941b5fb17d},
    {"vowel 44100 4 I2", 0x0e09a83d59335b8a},
    {"vowel 44100 5 I2", 0xe6fe5323307a3028},
    {"vowel 44100 6 I2", 0x52e5598f46a09691},
    {"vowel 44100 7 I2", 0xaebc8796c5cd4bef},
    {"vowel 44100 8 I2", 0x4802d8fe37b5a879},
    {"vowel 44100 9 I2", 0x50e0cfd04e6b8f58},
    {"vowel 48000 0 I2", 0xc70019746dd2561b},
    {"vowel 48000 1 I2", 0xc8129e031984cf55},
    {"vowel 48000 10 I2", 0xbd84bfcc220c5adc},
    {"vowel 48000 2 I2", 0xd676fb65c3ae6f66},
    {"vowel 48000 3 I2", 0xeb5cbbf653af357c},
    {"vowel 48000 4 I2", 0x052cd4c02cd74faa},
    {"vowel 48000 5 I2", 0x1db1feee72858972},
    {"vowel 48000 6 I2", 0x1e9cb4299967ac23},
    {"vowel 48000 7 I1", 0x8f44ea01f508c8d9},
    {"vowel 48000 7 I2", 0x908477a881336440},
    {"vowel 48000 8 I2", 0xe273e3cdb9fdd28d},
    {"vowel 48000 9 I2", 0xe1c045b49af62893},
};

const std::map<std::string, uint64_t> kChainHashes = {
    {"chord 44100 0 I2", 0x340e46c83fe32bde},
    {"chord 44100 1 I2", 0xc2d658e69eca0634},
    {"chord 44100 10 I2", 0xf64b97dc7256cb25},
    {"chord 44100 2 I2", 0x630b6259e3c87683},
    {"chord 44100 3 I2", 0xb57de0fc04c00e15},
    {"chord 44100 4 I2", 0x5be7566a106d647e},
    {"chord 44100 5 I2", 0x0ddf8f7ad5477ce6},
    {"chord 44100 6 I2", 0xa35b596df6d0fe87},
    {"chord 44100 7 I2", 0xb2de432190e4ea3a},
    {"chord 44100 8 I2", 0xdb096680210609cd},
    {"chord 44100 9 I2", 0xbf5833ed94daa388},
    {"chord 48000 0 I2", 0x655810b35fed796b},
    {"chord 48000 1 I2", 0x084846a23790e0e7},
    {"chord 48000 10 I2", 0x589b4cf905cca5d3},
    {"chord 48000 2 I2", 0x48c62de2c1ec0854},
    {"chord 48000 3 I2", 0x0b8e2b2c843af86d},
    {"chord 48000 4 I2", 0x7214310ea683caf4},
    {"chord 48000 5 I2", 0xaa21d4a769e34268},
    {"chord 48000 6 I2", 0xe3043317f16c7879},
    {"chord 48000 7 I2", 0x60892566695d3759},
    {"chord 48000 8 I2", 0xb0bbe004c0f11aa5},
    {"chord 48000 9 I2", 0x0b9e2238406389eb},
    {"clicks 44100 0 I2", 0xf8ef09c85dd816e8},
    {"clicks 44100 1 I2", 0x2fc1355c84cdb016},
    {"clicks 44100 10 I2", 0xde44d9d62ab8f6c8},
    {"clicks 44100 2 I2", 0x839d39ab4f1e5c86},
    {"clicks 44100 3 I2", 0x7b95f0bd79fcf4a6},
    {"clicks 44100 4 I2", 0x035477a33d4d54b7},
    {"clicks 44100 5 I2", 0xf6f114d21079f169},
    {"clicks 44100 6 I2", 0x6a20088b22aaa001},
    {"clicks 44100 7 I2", 0xf69163a896eab3e8},
    {"clicks 44100 8 I2", 0x6babdd5e7eff520f},
    {"clicks 44100 9 I2", 0x4138e04ffc65dac4},
    {"clicks 48000 0 I2", 0xf0015dc75a7a4918},
    {"clicks 48000 1 I2", 0xf2fad32ff291ce12},
    {"clicks 48000 10 I2", 0x77ec3fefe01c6bf0},
    {"clicks 48000 2 I2", 0x9aacc0a88f9fe6fc},
    {"clicks 48000 3 I2", 0xe9a2f9f66ebf292f},
    {"clicks 48000 4 I2", 0x9b3998fca25ad11f},
    {"clicks 48000 5 I2", 0x179a65a0fe1d0eee},
    {"clicks 48000 6 I2", 0x344ba5ffcb4b6f39},
    {"clicks 48000 7 I2", 0x6925a813b2bcb2fd},
    {"clicks 48000 8 I2", 0x7cec6f347ece6a01},
    {"clicks 48000 9 I2", 0x5f50db9485779994},
    {"music 44100 0 I2", 0x924e3d4d54aa9246},
    {"music 44100 1 I2", 0x6e5f7973fd4644b9},
    {"music 44100 10 I2", 0xad3fb4cbae249ffe},
    {"music 44100 2 I2", 0x73bb1faeca007766},
    {"music 44100 3 I2", 0x50307a87cd736205},
    {"music 44100 4 I2", 0x8f54de533807e135},
    {"music 44100 5 I2", 0x2e7be0e6b91e1a71},
    {"music 44100 6 I2", 0x4df7782bf5ddb4f0},
    {"music 44100 7 I2", 0xf69d12f346740766},
    {"music 44100 8 I2", 0x38b2b6e3ddb59a11},
    {"music 44100 9 I2", 0x3dcd3fcfafdb614e},
    {"music 48000 0 I1", 0x1ac7ab6fc0cfd67b},
    {"music 48000 0 I2", 0x4c0a1e3479d38f96},
    {"music 48000 1 I2", 0xd8a0846bc95831ab},
    {"music 48000 10 I2", 0x105a487920711b83},
    {"music 48000 2 I2", 0x5906f82d22b6081f},
    {"music 48000 3 I2", 0x9285db7a451da164},
    {"music 48000 4 I2", 0x4b45a63cc8f8f88f},
    {"music 48000 5 I2", 0xe64441cbe9747b12},
    {"music 48000 6 I2", 0x11b6f287bcbd9557},
    {"music 48000 7 I2", 0x983a1c3689718713},
    {"music 48000 8 I2", 0x3b461bc2a41a3c4c},
    {"music 48000 9 I2", 0x5a845e9bd58b954f},
    {"speech 44100 0 I1", 0x9446eae944704b21},
    {"speech 44100 0 I2", 0x750dd806cbec0260},
    {"speech 44100 1 I1", 0xc65f3a59313f1c66},
    {"speech 44100 1 I2", 0x63737745fad469e6},
    {"speech 44100 10 I1", 0xb28fe2f4c9cee23b},
    {"speech 44100 10 I2", 0x785a3a7a076b27b6},
    {"speech 44100 2 I1", 0x6d7d317f132ac86c},
    {"speech 44100 2 I2", 0xd9824ddf9de7534e},
    {"speech 44100 3 I1", 0x2d936f0c029d8558},
    {"speech 44100 3 I2", 0x7c35b4559cb8e686},
    {"speech 44100 4 I1", 0x5577a944532dbcf9},
    {"speech 44100 4 I2", 0xe18efc3dd24f9ba6},
    {"speech 44100 5 I1", 0x28096648c268ceca},
    {"speech 44100 5 I2", 0x9104fa0170d869c9},
    {"speech 44100 6 I1", 0x44e295c59101275c},
    {"speech 44100 6 I2", 0x22deb40e6464d208},
    {"speech 44100 7 I1", 0x3bc608ea86917b30},
    {"speech 44100 7 I2", 0x6b079bce6a3fa431},
    {"speech 44100 8 I1", 0xba56e0523156f06e},
    {"speech 44100 8 I2", 0x87c6b9b8977bfc54},
    {"speech 44100 9 I1", 0xbc808eb1807e2d0f},
    {"speech 44100 9 I2", 0x7fca811f67a82999},
    {"speech 48000 0 I1", 0x159f4a4d9958c7ee},
    {"speech 48000 0 I2", 0x3060a90cca240bbf},
    {"speech 48000 1 I1", 0x74b8d390df7ae4c2},
    {"speech 48000 1 I2", 0xc7d7f80ef643261d},
    {"speech 48000 10 I1", 0xecb25f995ef44fcc},
    {"speech 48000 10 I2", 0x52245cb470f32777},
    {"speech 48000 2 I1", 0x34f20207cefb0100},
    {"speech 48000 2 I2", 0xc66faedda0a947aa},
    {"speech 48000 3 I1", 0xc6bcc3bc9a10853a},
    {"speech 48000 3 I2", 0xe02cb4798a563af3},
    {"speech 48000 4 I1", 0xa0f003fedc2ee029},
    {"speech 48000 4 I2", 0x1b298ea796354cca},
    {"speech 48000 5 I1", 0xf6a1323edc3a8460},
    {"speech 48000 5 I2", 0xb32ef16a46c3c2c9},
    {"speech 48000 6 I1", 0x964a96850751432c},
    {"speech 48000 6 I2", 0xbc9fd5137240729b},
    {"speech 48000 7 I1", 0x974a117b3b6f1878},
    {"speech 48000 7 I2", 0x485f11655c5fb15b},
    {"speech 48000 8 I1", 0xde8d92ac5b66f447},
    {"speech 48000 8 I2", 0xcb4f9128263e143b},
    {"speech 48000 9 I1", 0xb1fe557e139da6ea},
    {"speech 48000 9 I2", 0x806abe5cadbb8dd5},
    {"vowel 44100 0 I2", 0x1608ebf6e875d9de},
    {"vowel 44100 1 I2", 0x5e1f7fad5a809974},
    {"vowel 44100 10 I2", 0x90706cf9691340f1},
    {"vowel 44100 2 I2", 0x751c7997c197e237},
    {"vowel 44100 3 I2", 0x5640e273573f44e5},
    {"vowel 44100 4 I2", 0x6f552cfa3b81c60d},
    {"vowel 44100 5 I2", 0x5614a22e253e8683},
    {"vowel 44100 6 I2", 0xceff011a8b5cacf3},
    {"vowel 44100 7 I2", 0xfa1cba068fb3f445},
    {"vowel 44100 8 I2", 0x1fd4b67e8e651f74},
    {"vowel 44100 9 I2", 0xf6abcc77f205a3f7},
    {"vowel 48000 0 I2", 0xce0d9fd1d3c39cd9},
    {"vowel 48000 1 I2", 0xd03bd6697c00a6db},
    {"vowel 48000 10 I2", 0x8f006707543a6319},
    {"vowel 48000 2 I2", 0xede78407aa61422a},
    {"vowel 48000 3 I2", 0x0750a2396bdd8078},
    {"vowel 48000 4 I2", 0x8cbdf358001fe1a5},
    {"vowel 48000 5 I2", 0xafc79f1b4bee5ec3},
    {"vowel 48000 6 I2", 0x3913ee646ed22390},
    {"vowel 48000 7 I1", 0x68aeaf8f141b2dad},
    {"vowel 48000 7 I2", 0x46ea5e7fc1042038},
    {"vowel 48000 8 I2", 0x6bfcdbbecef3cce5},
    {"vowel 48000 9 I2", 0x2c1c116a9d2f14f8},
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
