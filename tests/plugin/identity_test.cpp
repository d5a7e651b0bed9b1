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
    {"chord 44100 1 I2", 0x6077706e60aea16e},
    {"chord 44100 10 I2", 0xcfe6b51d832a7f93},
    {"chord 44100 2 I2", 0x2e081cc98acb9ec5},
    {"chord 44100 3 I2", 0xa8dec1914df95bbd},
    {"chord 44100 4 I2", 0x0052b5a89c73dd34},
    {"chord 44100 5 I2", 0xe345baf47f223085},
    {"chord 44100 6 I2", 0x5b3365f0417513c5},
    {"chord 44100 7 I2", 0x9400a4516c7e29ba},
    {"chord 44100 8 I2", 0x31486932b988e096},
    {"chord 44100 9 I2", 0x279140d476631ea0},
    {"chord 48000 0 I2", 0x50cab1786b7802e5},
    {"chord 48000 1 I2", 0x4f416fa3e2d5f47f},
    {"chord 48000 10 I2", 0x97d241be63fde4ed},
    {"chord 48000 2 I2", 0x31e9f58e719ead23},
    {"chord 48000 3 I2", 0x9078cb30fbb3d8da},
    {"chord 48000 4 I2", 0x9ed2345a2c5b81a8},
    {"chord 48000 5 I2", 0x538b6035c0acac22},
    {"chord 48000 6 I2", 0xd00ccee2ba32bfbd},
    {"chord 48000 7 I2", 0xc308169f375687fc},
    {"chord 48000 8 I2", 0x4ab0b5e8c2defa9d},
    {"chord 48000 9 I2", 0xf5a6ca367e84b7c8},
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
    {"clicks 48000 1 I2", 0xfba0f27f47f17380},
    {"clicks 48000 10 I2", 0xbba0e7ac698fad47},
    {"clicks 48000 2 I2", 0xa12d1a501a6cb85e},
    {"clicks 48000 3 I2", 0xc17e9043a7e121ce},
    {"clicks 48000 4 I2", 0x55628f0c66be28ab},
    {"clicks 48000 5 I2", 0x435a137a736117a6},
    {"clicks 48000 6 I2", 0xae378a7f282d3645},
    {"clicks 48000 7 I2", 0xa09c424e4ec76695},
    {"clicks 48000 8 I2", 0xeb1cb124021be3ce},
    {"clicks 48000 9 I2", 0x4a838087be2ff954},
    {"music 44100 0 I2", 0xfdf4607b47038568},
    {"music 44100 1 I2", 0x8db685887ae3927d},
    {"music 44100 10 I2", 0x50ff1fddf329d042},
    {"music 44100 2 I2", 0xcb0a5692dcef7658},
    {"music 44100 3 I2", 0x156d2bc34d93313f},
    {"music 44100 4 I2", 0x142f64c91058e506},
    {"music 44100 5 I2", 0x26f7a770a1d7032c},
    {"music 44100 6 I2", 0x754bde24f54066fa},
    {"music 44100 7 I2", 0x574234a376be1ed3},
    {"music 44100 8 I2", 0xfafdbc7a9ed49185},
    {"music 44100 9 I2", 0xe44065216ce66d48},
    {"music 48000 0 I1", 0x8b3e9f3053eea22f},
    {"music 48000 0 I2", 0x58dccc5586013a95},
    {"music 48000 1 I2", 0xff814c81f575b114},
    {"music 48000 10 I2", 0x6e42cef4901d5af9},
    {"music 48000 2 I2", 0xfd479f03c72b51a5},
    {"music 48000 3 I2", 0xe32017a0f0c177a2},
    {"music 48000 4 I2", 0x3bd7d03697a1cb72},
    {"music 48000 5 I2", 0x96d409ba8771399e},
    {"music 48000 6 I2", 0xb1a979baa642f988},
    {"music 48000 7 I2", 0x05969458aeff5682},
    {"music 48000 8 I2", 0x06a710e205ca3db4},
    {"music 48000 9 I2", 0xdf9aef579aab7b90},
    {"speech 44100 0 I1", 0x2cab6bf1d4ac86e7},
    {"speech 44100 0 I2", 0xb80086f6403d3818},
    {"speech 44100 1 I1", 0x602308683138fe21},
    {"speech 44100 1 I2", 0x4df974d72e9879f8},
    {"speech 44100 10 I1", 0xb4c0c3d49cb3c502},
    {"speech 44100 10 I2", 0x92ce57b6829058d1},
    {"speech 44100 2 I1", 0x824a73b42f24303a},
    {"speech 44100 2 I2", 0x398b8f28f7596183},
    {"speech 44100 3 I1", 0x75ac43c9c43b0a2d},
    {"speech 44100 3 I2", 0x4bcd40a5bd5a6f12},
    {"speech 44100 4 I1", 0xf965ac916f7fe8c3},
    {"speech 44100 4 I2", 0xd2193f9f6cc33637},
    {"speech 44100 5 I1", 0x07dfd3eec3547737},
    {"speech 44100 5 I2", 0x8de1532f4be688db},
    {"speech 44100 6 I1", 0xaf26785edb42bff1},
    {"speech 44100 6 I2", 0x01ed9a310430e780},
    {"speech 44100 7 I1", 0x98c471748a1ce0ff},
    {"speech 44100 7 I2", 0x051b2984617ef594},
    {"speech 44100 8 I1", 0xd25ec0fc8a1c9e3d},
    {"speech 44100 8 I2", 0x3ea1dbe473e6f514},
    {"speech 44100 9 I1", 0x5764c7a04cdaa8f5},
    {"speech 44100 9 I2", 0x5ee00ed514e19e67},
    {"speech 48000 0 I1", 0x4045347d02753f2f},
    {"speech 48000 0 I2", 0xcaba4fc13085e510},
    {"speech 48000 1 I1", 0x1f1fe9cf985eb460},
    {"speech 48000 1 I2", 0xffa5ea8d7d748cd9},
    {"speech 48000 10 I1", 0xc1bb324a9eeae660},
    {"speech 48000 10 I2", 0x6f0d74bd5099c842},
    {"speech 48000 2 I1", 0x0b534996ca2f488c},
    {"speech 48000 2 I2", 0x1b410fddc0b63881},
    {"speech 48000 3 I1", 0x4c8902d50391891b},
    {"speech 48000 3 I2", 0x84312c5cb080efe3},
    {"speech 48000 4 I1", 0x0ccedfdf4587a83b},
    {"speech 48000 4 I2", 0xb82aadb520385646},
    {"speech 48000 5 I1", 0x3bf4b10382929442},
    {"speech 48000 5 I2", 0xa8fd3f5f3a5b2326},
    {"speech 48000 6 I1", 0x8df4584e3af79aeb},
    {"speech 48000 6 I2", 0xbed23e44d7fc91fe},
    {"speech 48000 7 I1", 0xef8e6b289c9219bb},
    {"speech 48000 7 I2", 0x016aa7a903a41b6e},
    {"speech 48000 8 I1", 0x8306d90c239427f1},
    {"speech 48000 8 I2", 0x10331c622c50f079},
    {"speech 48000 9 I1", 0x7783eb5ef24c1035},
    {"speech 48000 9 I2", 0x6630d78c42d88862},
    {"vowel 44100 0 I2", 0xe3f4726814f6ecd9},
    {"vowel 44100 1 I2", 0xdc976351db25f157},
    {"vowel 44100 10 I2", 0xb87bf2613c20c806},
    {"vowel 44100 2 I2", 0xc2b43c669978102f},
    {"vowel 44100 3 I2", 0xb8603fba9e2793bf},
    {"vowel 44100 4 I2", 0xe04c912dbce20825},
    {"vowel 44100 5 I2", 0xbbaeed0f4ba60869},
    {"vowel 44100 6 I2", 0x71b98251795cffd3},
    {"vowel 44100 7 I2", 0xe3197d022732172e},
    {"vowel 44100 8 I2", 0x1c42b697c16811f4},
    {"vowel 44100 9 I2", 0xf3d66bbcd61f8058},
    {"vowel 48000 0 I2", 0xc70019746dd2561b},
    {"vowel 48000 1 I2", 0xdb287544ddd636b5},
    {"vowel 48000 10 I2", 0xd04e3b1b0f0194c0},
    {"vowel 48000 2 I2", 0x8c0e1b5dcd7639c5},
    {"vowel 48000 3 I2", 0xb95859e1fa8c0e00},
    {"vowel 48000 4 I2", 0x1312d543b26713f5},
    {"vowel 48000 5 I2", 0x2a16116d4a210b5f},
    {"vowel 48000 6 I2", 0x8337fd3d24d83819},
    {"vowel 48000 7 I1", 0x7da0a69dac8a0822},
    {"vowel 48000 7 I2", 0xcbf615baade1cb95},
    {"vowel 48000 8 I2", 0xdac53db11b33e882},
    {"vowel 48000 9 I2", 0x10d5b7f40c80b178},
};

const std::map<std::string, uint64_t> kChainHashes = {
    {"chord 44100 0 I2", 0x340e46c83fe32bde},
    {"chord 44100 1 I2", 0xf7808789f282fb73},
    {"chord 44100 10 I2", 0xf699b5648fd66dc9},
    {"chord 44100 2 I2", 0x5e4fae9ad5a227a2},
    {"chord 44100 3 I2", 0x1ad6a7a74b9a88df},
    {"chord 44100 4 I2", 0x8d5f8b5961d06122},
    {"chord 44100 5 I2", 0x32c2442567825955},
    {"chord 44100 6 I2", 0x7011a86649304c4d},
    {"chord 44100 7 I2", 0xcf8bc6d04f5d8a59},
    {"chord 44100 8 I2", 0x7470f889f36d42a8},
    {"chord 44100 9 I2", 0x82cf474dc136cb56},
    {"chord 48000 0 I2", 0x655810b35fed796b},
    {"chord 48000 1 I2", 0xba608b166c649b87},
    {"chord 48000 10 I2", 0x875513639ca33fb1},
    {"chord 48000 2 I2", 0xc398aa6d91dee822},
    {"chord 48000 3 I2", 0x82dd0b2ebebe05cd},
    {"chord 48000 4 I2", 0xc82d5338916c207f},
    {"chord 48000 5 I2", 0xada90b6b56623293},
    {"chord 48000 6 I2", 0x1b7c0f7842b8b863},
    {"chord 48000 7 I2", 0x1bab628244b7d737},
    {"chord 48000 8 I2", 0x95801b251a157fe8},
    {"chord 48000 9 I2", 0xf1cda44f7458db56},
    {"clicks 44100 0 I2", 0xf8ef09c85dd816e8},
    {"clicks 44100 1 I2", 0x85399459ee40148a},
    {"clicks 44100 10 I2", 0x877033a3ea697c30},
    {"clicks 44100 2 I2", 0xf1e9e32a3d704fbe},
    {"clicks 44100 3 I2", 0x6f1242ab7002562c},
    {"clicks 44100 4 I2", 0x8413aa88655b6393},
    {"clicks 44100 5 I2", 0xd56b4733f4b18d83},
    {"clicks 44100 6 I2", 0xed795dc9e1526b32},
    {"clicks 44100 7 I2", 0xb6edac7c875c4a2f},
    {"clicks 44100 8 I2", 0x0d8030c7a6b1cdb0},
    {"clicks 44100 9 I2", 0x9e89b8c8bb6b1ec1},
    {"clicks 48000 0 I2", 0xf0015dc75a7a4918},
    {"clicks 48000 1 I2", 0x309105bfa37d93df},
    {"clicks 48000 10 I2", 0x549983140a1be736},
    {"clicks 48000 2 I2", 0x0c71694435aece73},
    {"clicks 48000 3 I2", 0xe46547e365e3bb9a},
    {"clicks 48000 4 I2", 0x1d8ec5370e6ee258},
    {"clicks 48000 5 I2", 0xbe16e7f3f2c4298a},
    {"clicks 48000 6 I2", 0x9bbef0a5fd2593f9},
    {"clicks 48000 7 I2", 0x158a3ff296dc5bc1},
    {"clicks 48000 8 I2", 0xf2e910ef933eb8da},
    {"clicks 48000 9 I2", 0x78b6cd8072067cc1},
    {"music 44100 0 I2", 0x924e3d4d54aa9246},
    {"music 44100 1 I2", 0x5aada43d6e5f66e0},
    {"music 44100 10 I2", 0x62dbf95ab2f0e8bc},
    {"music 44100 2 I2", 0x73bb1faeca007766},
    {"music 44100 3 I2", 0xeb668bb78cd176c1},
    {"music 44100 4 I2", 0x61fd79ff41ac9f71},
    {"music 44100 5 I2", 0x714c8e68b4d1a0ef},
    {"music 44100 6 I2", 0x7b02bb2568c72cd5},
    {"music 44100 7 I2", 0x034e854593b4d858},
    {"music 44100 8 I2", 0x3b4b521b8786d776},
    {"music 44100 9 I2", 0xe895e538c6efb177},
    {"music 48000 0 I1", 0x1ac7ab6fc0cfd67b},
    {"music 48000 0 I2", 0x4c0a1e3479d38f96},
    {"music 48000 1 I2", 0xc60c6c925371b2e7},
    {"music 48000 10 I2", 0xedea8c0c1177e083},
    {"music 48000 2 I2", 0x34503310186ced6d},
    {"music 48000 3 I2", 0x550d7c0c3ddcff3f},
    {"music 48000 4 I2", 0xef7e5a92734bf81e},
    {"music 48000 5 I2", 0x81eac6fd89dc3fff},
    {"music 48000 6 I2", 0x6a030b0335e85c70},
    {"music 48000 7 I2", 0xb81b5e001063fd94},
    {"music 48000 8 I2", 0x71a4ba9af0c1d51e},
    {"music 48000 9 I2", 0x02ef8329e3a5b9ef},
    {"speech 44100 0 I1", 0x9446eae944704b21},
    {"speech 44100 0 I2", 0x750dd806cbec0260},
    {"speech 44100 1 I1", 0xf781040ed98b58d8},
    {"speech 44100 1 I2", 0x8b9c4f2222d63574},
    {"speech 44100 10 I1", 0xd2385963c91bf92b},
    {"speech 44100 10 I2", 0x17058889215030f5},
    {"speech 44100 2 I1", 0xc2c3685ce7ff49c5},
    {"speech 44100 2 I2", 0x022a021211f76c2f},
    {"speech 44100 3 I1", 0xcd0207a9df6df949},
    {"speech 44100 3 I2", 0x6af4309b3829c07e},
    {"speech 44100 4 I1", 0x7e7ae8d73a28f1f9},
    {"speech 44100 4 I2", 0x1991bc8e8bf57601},
    {"speech 44100 5 I1", 0xce999ca430374bf8},
    {"speech 44100 5 I2", 0xb30022e21d3f17ba},
    {"speech 44100 6 I1", 0x431fee02bbb11d85},
    {"speech 44100 6 I2", 0x877707ffd027235d},
    {"speech 44100 7 I1", 0x82c0b94d4a7a19a7},
    {"speech 44100 7 I2", 0xee0cc6228c4d50a3},
    {"speech 44100 8 I1", 0x2ee5cca8485c6992},
    {"speech 44100 8 I2", 0x790de7740e2e934e},
    {"speech 44100 9 I1", 0x14e70286ad05b98c},
    {"speech 44100 9 I2", 0xe3fed6c513b440d4},
    {"speech 48000 0 I1", 0x159f4a4d9958c7ee},
    {"speech 48000 0 I2", 0x3060a90cca240bbf},
    {"speech 48000 1 I1", 0x6aeffd2dc6829b41},
    {"speech 48000 1 I2", 0xe94d3cb0e291ccfa},
    {"speech 48000 10 I1", 0xcdbbea73dc3cac60},
    {"speech 48000 10 I2", 0x0a83e074d1e42063},
    {"speech 48000 2 I1", 0xd1c1a0e55579f94c},
    {"speech 48000 2 I2", 0x0abe1ceb891381b5},
    {"speech 48000 3 I1", 0x6a050530fe8e9f31},
    {"speech 48000 3 I2", 0x6a6c00f40d39c290},
    {"speech 48000 4 I1", 0x5d9dd9a4df0d76da},
    {"speech 48000 4 I2", 0xa4b167607ee60283},
    {"speech 48000 5 I1", 0x1818a427dbc14fcd},
    {"speech 48000 5 I2", 0x60008a8b4bfcbfef},
    {"speech 48000 6 I1", 0x3cf351d985c71327},
    {"speech 48000 6 I2", 0x3fb798bdecf5ec49},
    {"speech 48000 7 I1", 0x4abf02219274c5bc},
    {"speech 48000 7 I2", 0x5f21c6b053084f28},
    {"speech 48000 8 I1", 0x318b7ef1c9cdd425},
    {"speech 48000 8 I2", 0xb25fce2546b25f7a},
    {"speech 48000 9 I1", 0x7517d9f03d662a9c},
    {"speech 48000 9 I2", 0x8cc948b2eca8a7cc},
    {"vowel 44100 0 I2", 0x1608ebf6e875d9de},
    {"vowel 44100 1 I2", 0x7c1c74ff667cba64},
    {"vowel 44100 10 I2", 0x266a473fb9f05def},
    {"vowel 44100 2 I2", 0xa0dd05988f213095},
    {"vowel 44100 3 I2", 0x2072d17669bca738},
    {"vowel 44100 4 I2", 0x7d34a03e417bf8cb},
    {"vowel 44100 5 I2", 0x929e7080958a2935},
    {"vowel 44100 6 I2", 0x538a797c314f3c66},
    {"vowel 44100 7 I2", 0x8efa8a91df0789ab},
    {"vowel 44100 8 I2", 0xc237a4fb005163f9},
    {"vowel 44100 9 I2", 0x4e1a224278ea0460},
    {"vowel 48000 0 I2", 0xce0d9fd1d3c39cd9},
    {"vowel 48000 1 I2", 0xf88386bcffe782d9},
    {"vowel 48000 10 I2", 0xd1ee46f4126eb8bf},
    {"vowel 48000 2 I2", 0xb7528fadeb711bdf},
    {"vowel 48000 3 I2", 0x084f798a6d9979c6},
    {"vowel 48000 4 I2", 0xd347172397fd56a1},
    {"vowel 48000 5 I2", 0xb13b7b11c26669ad},
    {"vowel 48000 6 I2", 0x12661978f2d60c3f},
    {"vowel 48000 7 I1", 0xa89d24a0c561f68b},
    {"vowel 48000 7 I2", 0x878affc09f8c830d},
    {"vowel 48000 8 I2", 0xd553b81bdfca373e},
    {"vowel 48000 9 I2", 0xc0aab49bfa85e02e},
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
