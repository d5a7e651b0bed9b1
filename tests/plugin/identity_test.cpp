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
    {"chord 44100 0 I2", 0xd220df8ce1edb728},
    {"chord 44100 1 I2", 0xb3c9d83c64148698},
    {"chord 44100 10 I2", 0xdb2c4263625384bd},
    {"chord 44100 2 I2", 0xc32e75161f80c369},
    {"chord 44100 3 I2", 0xa8dec1914df95bbd},
    {"chord 44100 4 I2", 0x0052b5a89c73dd34},
    {"chord 44100 5 I2", 0xd046409eefaed643},
    {"chord 44100 6 I2", 0x230f3ea782751ed7},
    {"chord 44100 7 I2", 0x2b66422bb6d74b76},
    {"chord 44100 8 I2", 0x3ce3db3eee8cfc08},
    {"chord 44100 9 I2", 0x9470f45eaf38ce1b},
    {"chord 48000 0 I2", 0x241ebd2b8a1dcbc3},
    {"chord 48000 1 I2", 0x364186ad4740107c},
    {"chord 48000 10 I2", 0x180813800b9bcedc},
    {"chord 48000 2 I2", 0x6b82462ff87aafcf},
    {"chord 48000 3 I2", 0x23930a8ef89ea3bf},
    {"chord 48000 4 I2", 0xd9a3c36de48bf086},
    {"chord 48000 5 I2", 0x26bf603361d1d4e2},
    {"chord 48000 6 I2", 0x65560e16289ac942},
    {"chord 48000 7 I2", 0x7bda4b6c2a17c1bd},
    {"chord 48000 8 I2", 0xdd281ef17c50f5fb},
    {"chord 48000 9 I2", 0x109d3e9e4baa817e},
    {"clicks 44100 0 I2", 0x3a6fa79e7fa3fdff},
    {"clicks 44100 1 I2", 0x99e2728998278e32},
    {"clicks 44100 10 I2", 0x23a393ea7315e260},
    {"clicks 44100 2 I2", 0x2a14a43c52b5106f},
    {"clicks 44100 3 I2", 0xea514b69e88e8530},
    {"clicks 44100 4 I2", 0x6c6031500a3aef7e},
    {"clicks 44100 5 I2", 0xc41c20606a7d9098},
    {"clicks 44100 6 I2", 0xcb8bd622da13ea35},
    {"clicks 44100 7 I2", 0xb46fd271cdd6399c},
    {"clicks 44100 8 I2", 0x8b60b0e695c8158d},
    {"clicks 44100 9 I2", 0x82c2992762062e73},
    {"clicks 48000 0 I2", 0x5bbdf2871a837d94},
    {"clicks 48000 1 I2", 0x4fdce0ccd3f5c3f8},
    {"clicks 48000 10 I2", 0x75ed92641ff58233},
    {"clicks 48000 2 I2", 0x403f8217f0103823},
    {"clicks 48000 3 I2", 0xa2567fc79f474d88},
    {"clicks 48000 4 I2", 0xe227d5adce4523f0},
    {"clicks 48000 5 I2", 0x98269f3d1c9550ae},
    {"clicks 48000 6 I2", 0xff09e298f1e020d7},
    {"clicks 48000 7 I2", 0x299c29ba9ed6771b},
    {"clicks 48000 8 I2", 0xeb80b8f1bf19021d},
    {"clicks 48000 9 I2", 0x740e81ebea0b1cbe},
    {"music 44100 0 I2", 0xb82d16a1c5d250e9},
    {"music 44100 1 I2", 0x90b99e5a94db7d1b},
    {"music 44100 10 I2", 0xa81e3527074fc436},
    {"music 44100 2 I2", 0xcb0a5692dcef7658},
    {"music 44100 3 I2", 0x9d17307e0b1e5731},
    {"music 44100 4 I2", 0xca0e7d5404d3cc7e},
    {"music 44100 5 I2", 0x741d4a3abd59e0a0},
    {"music 44100 6 I2", 0x2436528d1c28e047},
    {"music 44100 7 I2", 0x6606a76ecda88f4d},
    {"music 44100 8 I2", 0x338b2af4d46a941f},
    {"music 44100 9 I2", 0x69dabbe7c8a33f24},
    {"music 48000 0 I1", 0x2da13a8c68cbac9e},
    {"music 48000 0 I2", 0x43af070f2f700f84},
    {"music 48000 1 I2", 0xc8e1fd4ca11bb325},
    {"music 48000 10 I2", 0xb9623069181d62bb},
    {"music 48000 2 I2", 0x53221fffb3fdd138},
    {"music 48000 3 I2", 0x2367266a5c103bd2},
    {"music 48000 4 I2", 0x5990f0193022ef93},
    {"music 48000 5 I2", 0x3d136db78c970efc},
    {"music 48000 6 I2", 0xd670465f53af2053},
    {"music 48000 7 I2", 0x5537f17acd8d19aa},
    {"music 48000 8 I2", 0xc6187dfb8fb62448},
    {"music 48000 9 I2", 0x02d56214dd7cc667},
    {"speech 44100 0 I1", 0x91a573cf2d4f7c31},
    {"speech 44100 0 I2", 0x5bebea0259602a1a},
    {"speech 44100 1 I1", 0x778a04354e7f976a},
    {"speech 44100 1 I2", 0x014d0022a500a3b2},
    {"speech 44100 10 I1", 0x7fd8c7fd424141e6},
    {"speech 44100 10 I2", 0x2815f68d12efe9e8},
    {"speech 44100 2 I1", 0x824a73b42f24303a},
    {"speech 44100 2 I2", 0x7e974a19a1accb23},
    {"speech 44100 3 I1", 0x7b23c61c51e06b37},
    {"speech 44100 3 I2", 0xef738ab5345837b2},
    {"speech 44100 4 I1", 0xf965ac916f7fe8c3},
    {"speech 44100 4 I2", 0x5cb6b7f7ca630574},
    {"speech 44100 5 I1", 0xf889440faf129037},
    {"speech 44100 5 I2", 0x7aeb3f05bbdc1358},
    {"speech 44100 6 I1", 0x30454f0a0e33b0cd},
    {"speech 44100 6 I2", 0xbe2bd3b604530b22},
    {"speech 44100 7 I1", 0xca69f97677d3113c},
    {"speech 44100 7 I2", 0x55f3473dcd08c48a},
    {"speech 44100 8 I1", 0x73df0ae1c81322df},
    {"speech 44100 8 I2", 0xa3417727238e1ae5},
    {"speech 44100 9 I1", 0x229d1fb6c7014475},
    {"speech 44100 9 I2", 0xe78d6158e4088dc6},
    {"speech 48000 0 I1", 0xac97029b262cceaf},
    {"speech 48000 0 I2", 0x02929ca60d586250},
    {"speech 48000 1 I1", 0x97564374170de368},
    {"speech 48000 1 I2", 0x029c0d4cba682fa5},
    {"speech 48000 10 I1", 0xbd8e7218e42a71b1},
    {"speech 48000 10 I2", 0x255047b092ad2742},
    {"speech 48000 2 I1", 0xe3d4e5d479701f73},
    {"speech 48000 2 I2", 0x223c0893124daa40},
    {"speech 48000 3 I1", 0x0ce59e02bcfcecee},
    {"speech 48000 3 I2", 0x020c99a8661dd200},
    {"speech 48000 4 I1", 0x1f595e24d4d6a3a1},
    {"speech 48000 4 I2", 0xddb7b522c5b202bf},
    {"speech 48000 5 I1", 0xdd01c93afeaafdc4},
    {"speech 48000 5 I2", 0x1df2eb071e51e12f},
    {"speech 48000 6 I1", 0x677749a5196f8849},
    {"speech 48000 6 I2", 0x68ce0622de11f63c},
    {"speech 48000 7 I1", 0x2af645b07c35e62d},
    {"speech 48000 7 I2", 0x0a79701c7cc0ccbc},
    {"speech 48000 8 I1", 0x430c09fa89cd87e5},
    {"speech 48000 8 I2", 0xaaabca511d92e393},
    {"speech 48000 9 I1", 0x18ec58c9cb3da9b5},
    {"speech 48000 9 I2", 0x4f0438e1e8a8930d},
    {"vowel 44100 0 I2", 0xb9c8ab1c4d0945c3},
    {"vowel 44100 1 I2", 0xa48e911908cb423d},
    {"vowel 44100 10 I2", 0x6d5819d552e32bcf},
    {"vowel 44100 2 I2", 0xa735f67648ee93ba},
    {"vowel 44100 3 I2", 0xead6938c9d035319},
    {"vowel 44100 4 I2", 0xede3417ef32c0cec},
    {"vowel 44100 5 I2", 0x5691e86603038506},
    {"vowel 44100 6 I2", 0xb00fdfc1bb71dfb6},
    {"vowel 44100 7 I2", 0x95498ea4caa70214},
    {"vowel 44100 8 I2", 0xbcdd9842b0d85967},
    {"vowel 44100 9 I2", 0x5c219dc35091115a},
    {"vowel 48000 0 I2", 0xf9bc26187db188db},
    {"vowel 48000 1 I2", 0x7e6a152c9656e5b8},
    {"vowel 48000 10 I2", 0x993b5d1aba61e500},
    {"vowel 48000 2 I2", 0x5ccc4e2847f1a75b},
    {"vowel 48000 3 I2", 0xf71f833494a3f746},
    {"vowel 48000 4 I2", 0x2e9f625bbdedc358},
    {"vowel 48000 5 I2", 0xf375499b56a7671f},
    {"vowel 48000 6 I2", 0x72a9e52fe046f180},
    {"vowel 48000 7 I1", 0x9dcdd476919c145e},
    {"vowel 48000 7 I2", 0x71be236d50f10f29},
    {"vowel 48000 8 I2", 0x1fa8a1ef56bdd2a7},
    {"vowel 48000 9 I2", 0xa934290f59935a2e},
};

const std::map<std::string, uint64_t> kChainHashes = {
    {"chord 44100 0 I2", 0x925ade53dfe45fd8},
    {"chord 44100 1 I2", 0x67fbca8977367df5},
    {"chord 44100 10 I2", 0x82d37bf96a3e1ddb},
    {"chord 44100 2 I2", 0xd8bce68235e2c29c},
    {"chord 44100 3 I2", 0x1ad6a7a74b9a88df},
    {"chord 44100 4 I2", 0x8d5f8b5961d06122},
    {"chord 44100 5 I2", 0x3cd68e70e941a786},
    {"chord 44100 6 I2", 0xd72e1bdf6f558ae9},
    {"chord 44100 7 I2", 0xffb26f01d8fc40bd},
    {"chord 44100 8 I2", 0xff700ea8fa6823d4},
    {"chord 44100 9 I2", 0xaf823b001753c57d},
    {"chord 48000 0 I2", 0x325b832dabae70aa},
    {"chord 48000 1 I2", 0x1f1278177bd037ab},
    {"chord 48000 10 I2", 0xcdb8d0fdcf08d67c},
    {"chord 48000 2 I2", 0x97ca377d1eece43e},
    {"chord 48000 3 I2", 0xc88e37ff0708a8c6},
    {"chord 48000 4 I2", 0x8c29e2ed0a874098},
    {"chord 48000 5 I2", 0xe046c6b0e536bf83},
    {"chord 48000 6 I2", 0x1f82096ab81c0b88},
    {"chord 48000 7 I2", 0x77b51a987e4ea381},
    {"chord 48000 8 I2", 0x31fe987374a53f3a},
    {"chord 48000 9 I2", 0x07693b09e3cf8318},
    {"clicks 44100 0 I2", 0xf8ef09c85dd816e8},
    {"clicks 44100 1 I2", 0xffe3f6f19455a363},
    {"clicks 44100 10 I2", 0x6c32f11f3830dc72},
    {"clicks 44100 2 I2", 0xd9125840d075c170},
    {"clicks 44100 3 I2", 0x468f03d1704f6e57},
    {"clicks 44100 4 I2", 0x37c050f80c8ebf23},
    {"clicks 44100 5 I2", 0xfddaa386ba6cd25a},
    {"clicks 44100 6 I2", 0xad8058475b367bb7},
    {"clicks 44100 7 I2", 0xc3d93e9b3d70ea93},
    {"clicks 44100 8 I2", 0x64f56af887bd69bf},
    {"clicks 44100 9 I2", 0x46b1c784a4f5f917},
    {"clicks 48000 0 I2", 0xf0015dc75a7a4918},
    {"clicks 48000 1 I2", 0x3cc3db5cbb74910b},
    {"clicks 48000 10 I2", 0x944065572baf489e},
    {"clicks 48000 2 I2", 0x7c6431fcb2f7830f},
    {"clicks 48000 3 I2", 0x5eacdc62aa5b13ce},
    {"clicks 48000 4 I2", 0x9d5a2c93483885e8},
    {"clicks 48000 5 I2", 0x919b9dc1aeefd3a3},
    {"clicks 48000 6 I2", 0x2072c3da2da9039a},
    {"clicks 48000 7 I2", 0x945e68411fd1dc77},
    {"clicks 48000 8 I2", 0xbfbfd656402e4137},
    {"clicks 48000 9 I2", 0xcb507e13b1f3e13e},
    {"music 44100 0 I2", 0x400d1462daee972c},
    {"music 44100 1 I2", 0x7c20bbe0f9c372db},
    {"music 44100 10 I2", 0xa6be8fa383ac778d},
    {"music 44100 2 I2", 0x73bb1faeca007766},
    {"music 44100 3 I2", 0xf28b9bbbc4dfc97a},
    {"music 44100 4 I2", 0x09032b5a57c178f8},
    {"music 44100 5 I2", 0x0cb928155933c909},
    {"music 44100 6 I2", 0x413c4929ddacaa1a},
    {"music 44100 7 I2", 0xd054893928fdbcee},
    {"music 44100 8 I2", 0x9baade70ea16b78b},
    {"music 44100 9 I2", 0x4efe8664099b423e},
    {"music 48000 0 I1", 0xb23e71d09aafa2f7},
    {"music 48000 0 I2", 0x09eab8a6d95947f4},
    {"music 48000 1 I2", 0x0615c7408b58440a},
    {"music 48000 10 I2", 0x2508235ecabc23d8},
    {"music 48000 2 I2", 0x157f029f19bcff99},
    {"music 48000 3 I2", 0xb54a66701eaf0953},
    {"music 48000 4 I2", 0xe6c1d44bfea9c01f},
    {"music 48000 5 I2", 0xf7924450e02caebe},
    {"music 48000 6 I2", 0x3934810f30408428},
    {"music 48000 7 I2", 0xafafe114dad10b02},
    {"music 48000 8 I2", 0x7c102adf8d4c7a41},
    {"music 48000 9 I2", 0xb56e4d3b136a41af},
    {"speech 44100 0 I1", 0xd0ec3320a43496da},
    {"speech 44100 0 I2", 0x19a3df43a163fa08},
    {"speech 44100 1 I1", 0x236a6a46685804bb},
    {"speech 44100 1 I2", 0xdcb141641dcaf05b},
    {"speech 44100 10 I1", 0x063094b087fecb62},
    {"speech 44100 10 I2", 0x0f0c4c198b307c05},
    {"speech 44100 2 I1", 0xc2c3685ce7ff49c5},
    {"speech 44100 2 I2", 0x022a021211f76c2f},
    {"speech 44100 3 I1", 0xcd0207a9df6df949},
    {"speech 44100 3 I2", 0x983ae5ff150d4fe2},
    {"speech 44100 4 I1", 0x7e7ae8d73a28f1f9},
    {"speech 44100 4 I2", 0x0e32a57bea66dbc5},
    {"speech 44100 5 I1", 0xb4403e5b71dcfde1},
    {"speech 44100 5 I2", 0x27e67368e51ba21c},
    {"speech 44100 6 I1", 0xf2d6b2c98d5a775e},
    {"speech 44100 6 I2", 0x44a590d85fb3ec25},
    {"speech 44100 7 I1", 0xa7b40a5dbf485f47},
    {"speech 44100 7 I2", 0x6975cb8a868be106},
    {"speech 44100 8 I1", 0xc43fac8c4a3e75fd},
    {"speech 44100 8 I2", 0xa35da3b9bccd080a},
    {"speech 44100 9 I1", 0x4417cd65f7cad917},
    {"speech 44100 9 I2", 0xabdf55778d190a2a},
    {"speech 48000 0 I1", 0xf8ecd6312fddc051},
    {"speech 48000 0 I2", 0x3c91c4b03d26c10a},
    {"speech 48000 1 I1", 0xe10c59ef7bc3d99e},
    {"speech 48000 1 I2", 0xd995d7e654bc008d},
    {"speech 48000 10 I1", 0xbe8ff81c56d23d90},
    {"speech 48000 10 I2", 0x575af9babf56bbeb},
    {"speech 48000 2 I1", 0xd0a38a6eb818f7e5},
    {"speech 48000 2 I2", 0x87e7517e35a33829},
    {"speech 48000 3 I1", 0xc1b024ef1e9f45ff},
    {"speech 48000 3 I2", 0x3f73c6d1b7da3fea},
    {"speech 48000 4 I1", 0xc9574c863b5dacd5},
    {"speech 48000 4 I2", 0xf462c6b76ada732f},
    {"speech 48000 5 I1", 0xf5836868c7028c3a},
    {"speech 48000 5 I2", 0x3f02eaaff0c94ffd},
    {"speech 48000 6 I1", 0x7a56e907028767aa},
    {"speech 48000 6 I2", 0x85999257162ae172},
    {"speech 48000 7 I1", 0x3ffc76fde874ed2f},
    {"speech 48000 7 I2", 0xa0466f75b2a37a3e},
    {"speech 48000 8 I1", 0xe60eaa43b88a37a7},
    {"speech 48000 8 I2", 0x6ddca8f8e61fa5e6},
    {"speech 48000 9 I1", 0xfa09f07ca0e496e6},
    {"speech 48000 9 I2", 0xaa50a9f35513ab95},
    {"vowel 44100 0 I2", 0x4ce29461d8d86b8b},
    {"vowel 44100 1 I2", 0x617a50a8ba190d9c},
    {"vowel 44100 10 I2", 0x6c946b7cefdfafe4},
    {"vowel 44100 2 I2", 0xab1d1f03457f5b4d},
    {"vowel 44100 3 I2", 0x734de65fb6b94b91},
    {"vowel 44100 4 I2", 0xdb76a4766cbc0d87},
    {"vowel 44100 5 I2", 0xf6813aa2769d133f},
    {"vowel 44100 6 I2", 0x8295eebb9c925e75},
    {"vowel 44100 7 I2", 0xc094ef3b0bd0b1c4},
    {"vowel 44100 8 I2", 0xf46b5e67440a7602},
    {"vowel 44100 9 I2", 0x1643d776a6eff43e},
    {"vowel 48000 0 I2", 0xc15fd3aacb150d02},
    {"vowel 48000 1 I2", 0xa397574ae810f678},
    {"vowel 48000 10 I2", 0xbb4f19c06cc7f3af},
    {"vowel 48000 2 I2", 0x6bc4963acc77c139},
    {"vowel 48000 3 I2", 0x346e782ce9a181df},
    {"vowel 48000 4 I2", 0x28fbd244672a15cc},
    {"vowel 48000 5 I2", 0x6fda1e6cc83a2338},
    {"vowel 48000 6 I2", 0x69aa6c7a2a83128e},
    {"vowel 48000 7 I1", 0x7c07322c7b6f554e},
    {"vowel 48000 7 I2", 0xdbb938640af99008},
    {"vowel 48000 8 I2", 0xb0050f6938abea0d},
    {"vowel 48000 9 I2", 0x975fc1d36174179b},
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
