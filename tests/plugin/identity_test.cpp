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

// The shifter is set up for blocks of at most this many frames and fed slices of exactly this
// size, except a shorter last one. The spectrum cadence and the n / 2 argument in shifterHash
// follow from it, so a different value gives a different call pattern than the one the hashes were
// recorded with.
constexpr int kSlice = 128;
// The chain is rendered in blocks of this fixed size. The same value is passed as the largest
// block and as the block pattern.
constexpr int kHostBlock = 512;
// At 44100 Hz that is 128 × 8 = 1024 frames between requests, about 43 a second; at 48000 Hz it is
// about 47.
constexpr int kSpectrumEvery = 8; // slices; about the chain's 40 display spectra a second

// The enumerators are ordered, so they can serve as part of the std::map key that caches inputs in
// inputOf.
enum class Input { speech, vowel, chord, clicks, music };

// The returned name starts every table key. Renaming an input makes every recorded row of that
// input report "not recorded".
const char* nameOf(Input input) {
    switch (input) {
    case Input::speech: return "speech";
    case Input::vowel: return "vowel";
    case Input::chord: return "chord";
    case Input::clicks: return "clicks";
    case Input::music: return "music";
    }
    // The switch returns for all five enumerators, so this is reached only for a value outside
    // them.
    return "?";
}

// Short pieces of the quality benchmark's inputs, made once per rate.
const Stereo& inputOf(Input input, int sampleRate) {
    // Each input is made once per rate, and both tests share it. References into a std::map stay
    // valid when later entries are inserted, so callers can keep the returned reference.
    static std::map<std::pair<Input, int>, Stereo> made;
    auto key = std::make_pair(input, sampleRate);
    auto it = made.find(key);
    if (it != made.end()) return it->second;
    Stereo x;
    switch (input) {
    case Input::speech: {
        std::vector<float> spoken = pghit::testutil::speech(pghit::testutil::kSpokenPhrase, sampleRate);
        // The phrase is cut, or padded with zeros, to 1.5 seconds. That is 66150 frames at 44100
        // Hz and 72000 frames at 48000 Hz.
        spoken.resize(size_t(1.5 * sampleRate)); // "Shift the voice a little"
        x = pghit::testutil::stereoImage(spoken, sampleRate);
        break;
    }
    case Input::vowel: x = pghit::testutil::sungVowel(sampleRate, 1); break;
    case Input::chord: x = pghit::testutil::tones({220.0, 277.18, 329.63}, sampleRate, 0.6, 0.35); break;
    case Input::clicks: x = pghit::testutil::clickTrain(sampleRate, 0.75); break;
    case Input::music: x = pghit::testutil::music(sampleRate, 0.6); break;
    }
    // emplace returns an iterator to the element stored in the map. The returned reference
    // therefore points at the cached copy, not at the local x that was moved from.
    return made.emplace(key, std::move(x)).first->second;
}

// Presets are numbered 0 to 10 in the keys and in shortRows. A new factory preset needs this count
// raised and its rows recorded in both tables.
constexpr int kPresetCount = 11;

// One rendering: an input at a rate through a factory preset, on the preset's engine ("I2") or
// switched to "I1".
struct Row {
    // Picks the input from inputOf's cache.
    Input input;
    // Either 44100 or 48000 in every row built here.
    int sampleRate;
    // The index handed to the preset bank's loadPresetFromHost.
    int preset;
    // When true, the engine is forced to 0 after the preset is loaded. When false, the preset's
    // own engine is kept, and the key says " I2" whatever that engine is.
    bool engineI1;
};

// Builds the key "input rate preset engine", for example Row{speech, 44100, 6, true} gives "speech
// 44100 6 I1". The same string looks a row up in both tables, is what a failure prints, and
// decides duplicates in the full table.
std::string keyOf(const Row& row) {
    return std::string(nameOf(row.input)) + " " + std::to_string(row.sampleRate) + " " + std::to_string(row.preset) +
           (row.engineI1 ? " I1" : " I2");
}

// The chain's settings with the row's preset loaded (and its engine).
plugin::ChainSettings settingsOf(const Row& row) {
    // A client is built only to read its settings after the preset is loaded. The handle is
    // released when the function returns.
    plugin::testutil::ClientHandle client(plugin::createCorvaneClient());
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and can
    // only be used in functions that return void. A failed load is recorded, and the row still
    // renders with whatever settings the client holds.
    EXPECT_TRUE(client->presetBank().loadPresetFromHost(row.preset));
    // readSettings is called on the concrete client type, which relies on createCorvaneClient
    // returning a CorvaneClient.
    plugin::ChainSettings s = static_cast<plugin::CorvaneClient&>(*client).readSettings();
    // Here I1 is chosen by editing the settings directly. chainHash reaches the same engine
    // through the host parameter instead.
    if (row.engineI1) s.engine = 0;
    return s;
}

// The shifter alone: output of slot 0 and a display spectrum every few slices.
uint64_t shifterHash(const Row& row) {
    const Stereo& input = inputOf(row.input, row.sampleRate);
    const plugin::ChainSettings s = settingsOf(row);
    // Derives the shifter's settings from the chain settings and their equaliser gains, so the
    // shifter alone runs on what the preset sets for it.
    const plugin::ShifterSettings settings = plugin::shifterSettings(s, plugin::EqualiserGains::of(s), 2);
    pghit::PitchShifter shifter;
    // Two channels, and a largest block of kSlice, which no call below exceeds.
    shifter.initialize(float(row.sampleRate), 2, kSlice);
    // The bin count 192 also appears in the nextBuffer call and in the spectrum hash; all three
    // must agree.
    float levels[192];
    // The running hash is passed through every hashSamples call. Samples and spectra fold into one
    // value in the order they are produced.
    uint64_t hash = 0xcbf29ce484222325ull;
    // The length is taken from channel 0, and channel 1 is read over the same frames.
    const size_t frames = input[0].size();
    for (size_t pos = 0, slice = 0; pos < frames; pos += kSlice, ++slice) {
        // Every slice is full except possibly the last. Speech at 44100 Hz has 66150 frames, which
        // is 516 full slices and a last slice of 102. At 48000 Hz it has 72000 frames, which is
        // 562 full slices and a last slice of 64.
        const int n = int(std::min(frames - pos, size_t(kSlice)));
        const float* in[2] = {input[0].data() + pos, input[1].data() + pos};
        // A spectrum is asked for on slices 0, 8, 16 and so on.
        const bool wanted = slice % kSpectrumEvery == 0;
        // Reset on every slice, so only the call just made can report a spectrum.
        bool ready = false;
        // The one voice is passed as a span of one element, so slot 0 is the only output read
        // below.
        shifter.nextBuffer(in, n, {&settings.voice, 1}, settings.stereoLink, settings.quality, wanted, ready, n / 2, 0,
                           levels, 192, 20.0f, 20000.0f);
        // Channel 0 is hashed before channel 1 in every slice. Both the slicing and this order are
        // part of the recorded value.
        for (int c = 0; c < 2; ++c) hash = hashSamples(shifter.voiceOutput(0, c), size_t(n), hash);
        // A spectrum counts only when it was both asked for and delivered. A change in when the
        // shifter delivers changes the hash even if every audio sample stays the same.
        if (wanted && ready) hash = hashSamples(levels, 192, hash);
    }
    return hash;
}

// The whole chain through the client, in host blocks.
uint64_t chainHash(const Row& row) {
    // A fresh client for every row, so no state carries over from an earlier row.
    plugin::testutil::ClientHandle client(plugin::createCorvaneClient());
    EXPECT_TRUE(client->presetBank().loadPresetFromHost(row.preset));
    // The engine is switched through the parameter, the way a host would switch it, after the
    // preset has loaded.
    if (row.engineI1) plugin::testutil::setValue(*client, plugin::param::engine, 0);
    // The client renders the cached input in fixed 512-frame blocks, and the output is hashed in a
    // single call.
    return hashSamples(plugin::testutil::render(*client, inputOf(row.input, row.sampleRate), row.sampleRate,
                                               kHostBlock, plugin::testutil::fixedBlocks(kHostBlock)));
}

// Every preset, every input, both rates and both engines at least once.
std::vector<Row> shortRows() {
    // Twelve rows that every build runs. Presets 0 to 10 each appear, with preset 0 twice, and all
    // five inputs, both rates and both engines are covered. Each of these keys has an entry in
    // both tables.
    return {{Input::speech, 44100, 0, false}, {Input::speech, 44100, 2, false}, {Input::speech, 44100, 5, false},
            {Input::speech, 44100, 8, false}, {Input::speech, 44100, 9, false}, {Input::speech, 48000, 3, false},
            {Input::speech, 44100, 6, true},  {Input::vowel, 44100, 4, false},  {Input::vowel, 48000, 7, true},
            {Input::chord, 44100, 10, false}, {Input::clicks, 44100, 1, false}, {Input::music, 48000, 0, true}};
}

#ifdef IDENTITY_FULL_TABLE
// Besides those, every preset on every input at both rates; speech also with "I1".
std::vector<Row> rows() {
    // The short rows come first, so the full table runs them too, in the same order.
    std::vector<Row> out = shortRows();
    // The loops try 5 inputs × 2 rates × 11 presets × 2 engines, which is 220 candidates.
    for (Input input : {Input::speech, Input::vowel, Input::chord, Input::clicks, Input::music})
        for (int rate : {44100, 48000})
            for (int preset = 0; preset < kPresetCount; ++preset)
                for (bool engineI1 : {false, true}) {
                    const Row row{input, rate, preset, engineI1};
                    // Compares keys against every row already in out, including rows this loop has
                    // added, so no key runs twice.
                    const bool listed = std::any_of(out.begin(), out.end(), [&](const Row& r) { return keyOf(r) == keyOf(row); });
                    // This keeps 110 I2 rows and 22 speech I1 rows. The two non-speech I1 rows
                    // come in through shortRows, giving 134 rows, the number of entries in each
                    // table.
                    if (!listed && (!engineI1 || input == Input::speech)) out.push_back(row);
                }
    return out;
}
#else
// Without IDENTITY_FULL_TABLE only the twelve short rows run.
std::vector<Row> rows() { return shortRows(); }
#endif

// What a failure prints is the table row to record if the change was meant.
void checkRows(const char* what, const std::map<std::string, uint64_t>& recorded, uint64_t (*hashOf)(const Row&)) {
    for (const Row& row : rows()) {
        const std::string key = keyOf(row);
        // The row is rendered before the lookup, so an unrecorded row still gets a hash to print.
        const uint64_t got = hashOf(row);
        auto it = recorded.find(key);
        const bool known = it != recorded.end();
        // known is tested first, so it->second is never read from end().
        EXPECT_TRUE(known && it->second == got) << what << ": " << key << (known ? " changed" : " not recorded");
        // The printed line has the same form as a table entry and can be pasted into the table
        // unchanged.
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
    {"chord 44100 5 I2", 0x49f415517d0c4324},
    {"chord 44100 6 I2", 0x5b3365f0417513c5},
    {"chord 44100 7 I2", 0x9400a4516c7e29ba},
    {"chord 44100 8 I2", 0x9a8a8f466efb2b13},
    {"chord 44100 9 I2", 0x93214a03782a9dee},
    {"chord 48000 0 I2", 0x50cab1786b7802e5},
    {"chord 48000 1 I2", 0xc1985191d38b940a},
    {"chord 48000 10 I2", 0x70bc8008e269e83d},
    {"chord 48000 2 I2", 0x31e9f58e719ead23},
    {"chord 48000 3 I2", 0xca5fbc30dfcfe59f},
    {"chord 48000 4 I2", 0x41fdd82b9742059d},
    {"chord 48000 5 I2", 0xb37e3e72c578704b},
    {"chord 48000 6 I2", 0x0edcea73912d3992},
    {"chord 48000 7 I2", 0x19a83eadcac60a81},
    {"chord 48000 8 I2", 0x2325a3abd85bce4d},
    {"chord 48000 9 I2", 0xf030977d47531886},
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
    {"music 44100 1 I2", 0x994a7ba2e9a4c6c4},
    {"music 44100 10 I2", 0x88e915faab1115f5},
    {"music 44100 2 I2", 0xcb0a5692dcef7658},
    {"music 44100 3 I2", 0xd3abc51d604660af},
    {"music 44100 4 I2", 0xb4f17f3cbc3419c6},
    {"music 44100 5 I2", 0x9199675b23784165},
    {"music 44100 6 I2", 0x49f12ffaf4ded972},
    {"music 44100 7 I2", 0xcbaa3cb90f4b8e0e},
    {"music 44100 8 I2", 0x3dc637a0c3df7e1b},
    {"music 44100 9 I2", 0x60f1933ac2c862c7},
    {"music 48000 0 I1", 0x8b3e9f3053eea22f},
    {"music 48000 0 I2", 0x58dccc5586013a95},
    {"music 48000 1 I2", 0x22dc325f1ef2f534},
    {"music 48000 10 I2", 0x679f5ea61c083330},
    {"music 48000 2 I2", 0x105197a97b2174c1},
    {"music 48000 3 I2", 0xaf208e173b8ffa01},
    {"music 48000 4 I2", 0x5fca315d977eff04},
    {"music 48000 5 I2", 0x24d734a3dfd0be8f},
    {"music 48000 6 I2", 0xe679c3cc1d3ba63a},
    {"music 48000 7 I2", 0x24663d8fe7b851ec},
    {"music 48000 8 I2", 0x4bacd3d60d2a0121},
    {"music 48000 9 I2", 0x0b154561d3efdc08},
    {"speech 44100 0 I1", 0x2cab6bf1d4ac86e7},
    {"speech 44100 0 I2", 0xb80086f6403d3818},
    {"speech 44100 1 I1", 0xee0310fd8f65454d},
    {"speech 44100 1 I2", 0x560a3b843c159fa0},
    {"speech 44100 10 I1", 0x9096d33600a5761f},
    {"speech 44100 10 I2", 0xbdc21be8b15d3ef0},
    {"speech 44100 2 I1", 0x824a73b42f24303a},
    {"speech 44100 2 I2", 0x8f9695df3f310645},
    {"speech 44100 3 I1", 0x75ac43c9c43b0a2d},
    {"speech 44100 3 I2", 0xa1b4a414c4d915eb},
    {"speech 44100 4 I1", 0xcd3ac7a39ef06f29},
    {"speech 44100 4 I2", 0xdaed9a19024ee879},
    {"speech 44100 5 I1", 0x0ac233c2b3ef2d48},
    {"speech 44100 5 I2", 0x07f08b2c9d28260f},
    {"speech 44100 6 I1", 0xb170de549cdd4647},
    {"speech 44100 6 I2", 0x3a9684a736bb0249},
    {"speech 44100 7 I1", 0xf0220b875e8c0e2d},
    {"speech 44100 7 I2", 0x10e1446b40bd189b},
    {"speech 44100 8 I1", 0xf824684e9acacd2c},
    {"speech 44100 8 I2", 0xc1e05f4dcfb1a7b6},
    {"speech 44100 9 I1", 0x4ea6dfca074ca036},
    {"speech 44100 9 I2", 0x60d138697edd5edc},
    {"speech 48000 0 I1", 0x4045347d02753f2f},
    {"speech 48000 0 I2", 0xcaba4fc13085e510},
    {"speech 48000 1 I1", 0xe6ad8c6ae50ec837},
    {"speech 48000 1 I2", 0x17ef4b03deec04a6},
    {"speech 48000 10 I1", 0xa24e63d97b5b03da},
    {"speech 48000 10 I2", 0x593c6b12ead163cd},
    {"speech 48000 2 I1", 0xb48e6828b6a2faeb},
    {"speech 48000 2 I2", 0x50143036c7c5e78c},
    {"speech 48000 3 I1", 0x505609a73890f7ea},
    {"speech 48000 3 I2", 0x5e583cb03482c9bf},
    {"speech 48000 4 I1", 0x5f6c009afd284ecf},
    {"speech 48000 4 I2", 0xca645a19983a6c32},
    {"speech 48000 5 I1", 0x7d7156f52ccc1c2e},
    {"speech 48000 5 I2", 0xd41bb7f7388e1f2a},
    {"speech 48000 6 I1", 0xdee1769976921a65},
    {"speech 48000 6 I2", 0xe201e2ed2123bb10},
    {"speech 48000 7 I1", 0x67af3704d2ff0108},
    {"speech 48000 7 I2", 0x6239b99b9e85c505},
    {"speech 48000 8 I1", 0x7713f43c2dd0ade1},
    {"speech 48000 8 I2", 0x08c87bd8b3aecdc5},
    {"speech 48000 9 I1", 0x8f1ee5e6d86ba2da},
    {"speech 48000 9 I2", 0x88341aa4e5d81231},
    {"vowel 44100 0 I2", 0xe3f4726814f6ecd9},
    {"vowel 44100 1 I2", 0x543ff2fc8f466e99},
    {"vowel 44100 10 I2", 0xa1290a74b05f7056},
    {"vowel 44100 2 I2", 0xf561877c058899e1},
    {"vowel 44100 3 I2", 0xcda6bb52c279a658},
    {"vowel 44100 4 I2", 0x820c450bbac4c7dd},
    {"vowel 44100 5 I2", 0x855fb4b86e2c5a4f},
    {"vowel 44100 6 I2", 0xeb94796606574fbd},
    {"vowel 44100 7 I2", 0x01f54f46edc771e0},
    {"vowel 44100 8 I2", 0x6742235a843190c7},
    {"vowel 44100 9 I2", 0xb4d0bb4014d09932},
    {"vowel 48000 0 I2", 0xc70019746dd2561b},
    {"vowel 48000 1 I2", 0x15f836b5e3f1f537},
    {"vowel 48000 10 I2", 0x57fbef8920994638},
    {"vowel 48000 2 I2", 0x69e3588b786b198e},
    {"vowel 48000 3 I2", 0x13984d5fb5c4291d},
    {"vowel 48000 4 I2", 0xfb00d7be5551adc2},
    {"vowel 48000 5 I2", 0x52c6a7d97c36401e},
    {"vowel 48000 6 I2", 0x30caa75063bbb466},
    {"vowel 48000 7 I1", 0xa928ef5638e4a062},
    {"vowel 48000 7 I2", 0x8d53bea290ffea01},
    {"vowel 48000 8 I2", 0x741295a3db2b81cb},
    {"vowel 48000 9 I2", 0x09758e9aa6cbd330},
};

// Both tables hold the same 134 keys. A std::map orders its keys as strings, which is why "10"
// sits between "1" and "2"; the order written in the source does not affect lookup.
const std::map<std::string, uint64_t> kChainHashes = {
    {"chord 44100 0 I2", 0x340e46c83fe32bde},
    {"chord 44100 1 I2", 0xf7808789f282fb73},
    {"chord 44100 10 I2", 0xf699b5648fd66dc9},
    {"chord 44100 2 I2", 0x5e4fae9ad5a227a2},
    {"chord 44100 3 I2", 0x1ad6a7a74b9a88df},
    {"chord 44100 4 I2", 0x8d5f8b5961d06122},
    {"chord 44100 5 I2", 0xcd35f595bbee3f6f},
    {"chord 44100 6 I2", 0x7011a86649304c4d},
    {"chord 44100 7 I2", 0xcf8bc6d04f5d8a59},
    {"chord 44100 8 I2", 0x4cefcb2d9cd7848c},
    {"chord 44100 9 I2", 0x271979f5cf93ba11},
    {"chord 48000 0 I2", 0x655810b35fed796b},
    {"chord 48000 1 I2", 0x6b42906471d94a9e},
    {"chord 48000 10 I2", 0x2339e89bf99b57ef},
    {"chord 48000 2 I2", 0xc398aa6d91dee822},
    {"chord 48000 3 I2", 0xf0e8562b956ae90d},
    {"chord 48000 4 I2", 0x076ba418217667de},
    {"chord 48000 5 I2", 0x944af1069a1105f9},
    {"chord 48000 6 I2", 0x18ee7beeb656e7f8},
    {"chord 48000 7 I2", 0xa952fd6f75478075},
    {"chord 48000 8 I2", 0x9038058dbcc76345},
    {"chord 48000 9 I2", 0x12603f977db275d9},
    {"clicks 44100 0 I2", 0xf8ef09c85dd816e8},
    {"clicks 44100 1 I2", 0x873389ad63fc3c5b},
    {"clicks 44100 10 I2", 0xba623bfd96b8badb},
    {"clicks 44100 2 I2", 0xf1e9e32a3d704fbe},
    {"clicks 44100 3 I2", 0x6f1242ab7002562c},
    {"clicks 44100 4 I2", 0x8413aa88655b6393},
    {"clicks 44100 5 I2", 0x3aefd707d2cbe178},
    {"clicks 44100 6 I2", 0xad4cd3b926be0e4e},
    {"clicks 44100 7 I2", 0x5e2b83656699d429},
    {"clicks 44100 8 I2", 0x0d8030c7a6b1cdb0},
    {"clicks 44100 9 I2", 0xc3c7f542bd6ab439},
    {"clicks 48000 0 I2", 0xf0015dc75a7a4918},
    {"clicks 48000 1 I2", 0xbe860918ffb48fde},
    {"clicks 48000 10 I2", 0x7237ad2d7b5737f7},
    {"clicks 48000 2 I2", 0x0c71694435aece73},
    {"clicks 48000 3 I2", 0xe46547e365e3bb9a},
    {"clicks 48000 4 I2", 0x1d8ec5370e6ee258},
    {"clicks 48000 5 I2", 0x6164b8aa0e536079},
    {"clicks 48000 6 I2", 0xe3701bb6e64bd67d},
    {"clicks 48000 7 I2", 0xfb9f95b1f811682d},
    {"clicks 48000 8 I2", 0xf2e910ef933eb8da},
    {"clicks 48000 9 I2", 0x5c204c757c6d5284},
    {"music 44100 0 I2", 0x924e3d4d54aa9246},
    {"music 44100 1 I2", 0x8ba05f6b23bd8afb},
    {"music 44100 10 I2", 0x12bc2ea73d3ef129},
    {"music 44100 2 I2", 0x73bb1faeca007766},
    {"music 44100 3 I2", 0x2da755180c012b42},
    {"music 44100 4 I2", 0xc0f7ef080da15778},
    {"music 44100 5 I2", 0x2277ede2d8c24c16},
    {"music 44100 6 I2", 0x70f37a729fd6b7be},
    {"music 44100 7 I2", 0x17ecb34c10c4a6ec},
    {"music 44100 8 I2", 0xf4772e8555dfa344},
    {"music 44100 9 I2", 0xecfc91a5cbf2acf3},
    {"music 48000 0 I1", 0x1ac7ab6fc0cfd67b},
    {"music 48000 0 I2", 0x4c0a1e3479d38f96},
    {"music 48000 1 I2", 0xdc6167d864aaf94e},
    {"music 48000 10 I2", 0x11bbb5191c6babba},
    {"music 48000 2 I2", 0xfa11b54acb132830},
    {"music 48000 3 I2", 0x1b69d15f517559fb},
    {"music 48000 4 I2", 0x83cf22d1169b71f1},
    {"music 48000 5 I2", 0x64e519147afdf602},
    {"music 48000 6 I2", 0x837f8b799c1acc78},
    {"music 48000 7 I2", 0x9efb755dd037bc35},
    {"music 48000 8 I2", 0x58beeeb674ccbdf9},
    {"music 48000 9 I2", 0xa30f3da9809c499b},
    {"speech 44100 0 I1", 0x9446eae944704b21},
    {"speech 44100 0 I2", 0x750dd806cbec0260},
    {"speech 44100 1 I1", 0x288c4bca217b6256},
    {"speech 44100 1 I2", 0x146fec73a112ee44},
    {"speech 44100 10 I1", 0x3e837fdae619a1a5},
    {"speech 44100 10 I2", 0xcd1aa80dbb98fb1a},
    {"speech 44100 2 I1", 0xc2c3685ce7ff49c5},
    {"speech 44100 2 I2", 0x022a021211f76c2f},
    {"speech 44100 3 I1", 0xcd0207a9df6df949},
    {"speech 44100 3 I2", 0xda293784dd17f582},
    {"speech 44100 4 I1", 0xf540c1d7b78f9d28},
    {"speech 44100 4 I2", 0xb98985cc5dc7ae57},
    {"speech 44100 5 I1", 0x97d7692442ca04fb},
    {"speech 44100 5 I2", 0xa4b46bf48279b45a},
    {"speech 44100 6 I1", 0x248d237c8ee4ce26},
    {"speech 44100 6 I2", 0xa90e638b3daf3f25},
    {"speech 44100 7 I1", 0xce277934bbfdd635},
    {"speech 44100 7 I2", 0x3663ca20fcdb0df2},
    {"speech 44100 8 I1", 0xb1765f55c234ff12},
    {"speech 44100 8 I2", 0x5d33facf90e4555c},
    {"speech 44100 9 I1", 0x7f7575720150d126},
    {"speech 44100 9 I2", 0x644f3c17d1311715},
    {"speech 48000 0 I1", 0x159f4a4d9958c7ee},
    {"speech 48000 0 I2", 0x3060a90cca240bbf},
    {"speech 48000 1 I1", 0x96d57a3082b9435e},
    {"speech 48000 1 I2", 0x0cd621877ed0c162},
    {"speech 48000 10 I1", 0x91eb4410253b9bc8},
    {"speech 48000 10 I2", 0xcde464850e8c66a1},
    {"speech 48000 2 I1", 0x354f74ef8fa6862d},
    {"speech 48000 2 I2", 0x643e431836b7642c},
    {"speech 48000 3 I1", 0xe6dd06d4d666e97b},
    {"speech 48000 3 I2", 0xb95ae4eb0165c322},
    {"speech 48000 4 I1", 0x9dfda3ed91f0217e},
    {"speech 48000 4 I2", 0xa29ecf27637038c8},
    {"speech 48000 5 I1", 0x831d1f82528adfc9},
    {"speech 48000 5 I2", 0x85eb1875f6304e4b},
    {"speech 48000 6 I1", 0x6f665a16bf303721},
    {"speech 48000 6 I2", 0xa149609a21a99027},
    {"speech 48000 7 I1", 0x0be99b457a6b69d2},
    {"speech 48000 7 I2", 0x250043bce41f6353},
    {"speech 48000 8 I1", 0x1f0f100db5cf2360},
    {"speech 48000 8 I2", 0xbf91b7516949e518},
    {"speech 48000 9 I1", 0x06a41e670e9c0563},
    {"speech 48000 9 I2", 0x2a16acd5f3da37fa},
    {"vowel 44100 0 I2", 0x1608ebf6e875d9de},
    {"vowel 44100 1 I2", 0xb2b5b2e65fca4ff8},
    {"vowel 44100 10 I2", 0xa89844872d5c8a09},
    {"vowel 44100 2 I2", 0x5ba7e560e45ae15e},
    {"vowel 44100 3 I2", 0xc08d40b69fb950bd},
    {"vowel 44100 4 I2", 0xefdce39b44342c29},
    {"vowel 44100 5 I2", 0x5928f8e7f10e3356},
    {"vowel 44100 6 I2", 0xcc85f750e55f8adb},
    {"vowel 44100 7 I2", 0xc90df33106454886},
    {"vowel 44100 8 I2", 0x1f735c14c3bad27e},
    {"vowel 44100 9 I2", 0x6b07b779dbadfbf6},
    {"vowel 48000 0 I2", 0xce0d9fd1d3c39cd9},
    {"vowel 48000 1 I2", 0x3c5c9539db9e246e},
    {"vowel 48000 10 I2", 0xc991de982a5a033c},
    {"vowel 48000 2 I2", 0xef3dd8abb94a1bff},
    {"vowel 48000 3 I2", 0x0f6a4a5646c54f10},
    {"vowel 48000 4 I2", 0x8433b24b1cbed96e},
    {"vowel 48000 5 I2", 0x9a69e877083a7246},
    {"vowel 48000 6 I2", 0x03ce74bd6bb5c481},
    {"vowel 48000 7 I1", 0x0abae2d0c6ead76a},
    {"vowel 48000 7 I2", 0x5c3acc72dc4324e8},
    {"vowel 48000 8 I2", 0x1e92d6c645411cd5},
    {"vowel 48000 9 I2", 0x1878c606a15b79f8},
};

// The full table's tests need names of their own: CTest keeps one set of properties per name,
// and the long label given to the full table's tests would also take the short ones out of the
// default runs.
#ifdef IDENTITY_FULL_TABLE
#define IDENTITY_SUITE OutputIdentityFullTable
#else
// This name is used by both tests below, so the default build registers the short tests under
// OutputIdentity.
#define IDENTITY_SUITE OutputIdentity
#endif

// Builds one client per row to read settings, then renders the shifter directly.
TEST(IDENTITY_SUITE, ShifterAloneMatchesItsRecordedHashes) { checkRows("shifter", kShifterHashes, shifterHash); }

// Builds one client per row and renders the whole chain through it.
TEST(IDENTITY_SUITE, ChainMatchesItsRecordedHashes) { checkRows("chain", kChainHashes, chainHash); }

} // namespace
