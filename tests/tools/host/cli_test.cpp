// corvane-host run as a user runs it: help, usage errors, refused input, listings.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "hostrun.h"
#include "platform/standin/corefoundation.h"
#include "tools/host/plist.h"

namespace host {
namespace {

using testutil::Folder;
using testutil::Outcome;
using testutil::run;

// One line on standard error, in the program's name, and nothing else.
void expectOneLine(const Outcome& r, const std::string& says, const std::string& why) {
    // rfind(prefix, 0) == 0 tests that standard error begins with the program's prefix. Exactly
    // one '\n' means a single line, and standard output must stay empty.
    EXPECT_EQ(r.err.rfind("corvane-host: ", 0), 0u) << why << "\n" << r.err;
    EXPECT_NE(r.err.find(says), std::string::npos) << why << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << why << "\n" << r.err;
    EXPECT_EQ(r.out, "") << why;
}

// Each command must start an indented line ("\n  render "), so a command named only inside another
// line's description does not count.
TEST(CorvaneHostHelp, ComesFromTheTableOfCommands) {
    Outcome all = run({"--help"});
    ASSERT_EQ(all.status, 0);
    for (const char* command : {"render", "demo", "presets", "params"})
        EXPECT_NE(all.out.find(std::string("\n  ") + command + " "), std::string::npos) << command << "\n" << all.out;
    EXPECT_NE(all.out.find("exit status: 0 done, 1 bad input or refused, 2 usage error"), std::string::npos);

    Outcome render = run({"render", "--help"});
    ASSERT_EQ(render.status, 0);
    // The render help must open with its usage line: rfind at position 0 only matches a prefix.
    EXPECT_EQ(render.out.rfind("usage: corvane-host render --in FILE --out FILE [--block N]", 0), 0u) << render.out;
    for (const char* option : {"--set NAME=VALUE ...", "--state-out FILE", "--allow-truncated", "--quiet", "--plugin PATH"})
        EXPECT_NE(render.out.find(std::string("\n  ") + option), std::string::npos) << option << "\n" << render.out;

    Outcome presets = run({"presets", "--help"});
    ASSERT_EQ(presets.status, 0);
    // The presets help must not mention --in anywhere, so each command's help lists only its own
    // options.
    EXPECT_EQ(presets.out.find("--in"), std::string::npos) << "only the options the command takes";
    EXPECT_NE(presets.out.find("--entry ac|cm"), std::string::npos);
}

// Every case runs against a folder holding only in.wav. The last check proves that no usage error
// creates the output file or anything else.
TEST(CorvaneHostUsage, MistakesInTheCommandLineExitWithTwo) {
    Folder dir;
    const std::string in = dir / "in.wav", out = dir / "out.wav";
    ASSERT_TRUE(testutil::writeSound(in, testutil::makeSound(1, 100), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const std::vector<std::string> render{"render", "--in", in, "--out", out};
    // Each case is a valid render command plus the given arguments, so the arguments a case adds
    // are its only fault.
    auto with = [&](const std::vector<std::string>& more) { return testutil::plus(render, more); };
    struct Case {
        std::vector<std::string> arguments;
        const char* says;
    };
    // --block accepts whole numbers 1 to 8192 and --tail decimal numbers 0 to 600. Fractions,
    // zero, one past the top, trailing letters, hex, nan, inf and an exponent with no digits are
    // all usage errors.
    const Case cases[] = {
        {{}, "no command given"},
        {{"mix"}, "unknown command 'mix'"},
        {{"render", "--in", in}, "render needs --out"},
        {{"render"}, "render needs --in and --out"},
        {with({"--block", "1.9"}), "--block takes a whole number from 1 to 8192, not '1.9'"},
        {with({"--block", "0"}), "--block takes a whole number from 1 to 8192, not '0'"},
        {with({"--block", "8193"}), "not '8193'"},
        {with({"--block", "512x"}), "not '512x'"},
        {with({"--block"}), "--block needs N"},
        {with({"--tail", "-1"}), "--tail takes a number from 0 to 600, not '-1'"},
        {with({"--tail", "nan"}), "not 'nan'"},
        {with({"--tail", "inf"}), "not 'inf'"},
        {with({"--tail", "0x10"}), "--tail takes a number from 0 to 600, not '0x10'"}, // values are decimal
        {with({"--tail", "1e"}), "not '1e'"},
        // The same parameter twice, in any letter case: which one was meant?
        {with({"--set", "Gain=1", "--set", "gain=2"}), "--set 'gain' is given twice"},
        {with({"--preset", ""}), "--preset needs NAME|INDEX, not an empty text"},
        {with({"--preset="}), "--preset needs NAME|INDEX, not an empty text"},
        {with({"--in", in}), "--in is given twice"},
        {with({"--out", dir / "other.wav"}), "--out is given twice"},
        {with({"--set", "Gain"}), "--set takes NAME=VALUE, not 'Gain'"},
        {with({"--set", "=3"}), "--set takes NAME=VALUE, not '=3'"},
        {with({"--entry", "xx"}), "--entry takes ac or cm, not 'xx'"},
        {with({"--bypass=1"}), "--bypass takes no value"},
        {with({"--frobnicate"}), "unknown option '--frobnicate' (see corvane-host render --help)"},
        {with({"stray"}), "unexpected argument 'stray'"},
        {{"presets", "--in", in}, "presets does not take --in (see corvane-host presets --help)"},
        {{"params", "--quiet"}, "params does not take --quiet"},
        {{"demo", "--in", in}, "demo does not take --in"},
    };
    for (const Case& c : cases) {
        std::string shown;
        // The arguments joined with spaces, used only to name the case in failure messages.
        for (const std::string& a : c.arguments) shown += a + " ";
        Outcome r = run(c.arguments);
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.err.rfind("corvane-host: ", 0), 0u) << shown << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << shown << "\n" << r.err;
        EXPECT_EQ(r.out, "") << shown;
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{"in.wav"}) << "nothing written";
}

TEST(CorvaneHostRefusals, BadInputIsRefusedWithOneLineAndStatusOne) {
    Folder dir;
    const std::string in = dir / "in.wav", out = dir / "out.wav";
    ASSERT_TRUE(testutil::writeSound(in, testutil::makeSound(2, 100), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    // bad.plist is well-formed XML whose dict has a key with no value, so it parses as text but
    // not as a state.
    testutil::writeBytes(dir / "bad.plist", "<plist version=\"1.0\"><dict><key>x</key></dict></plist>");
    testutil::writeBytes(dir / "junk.wav", "RIFF....WAVEjunk");
    const std::vector<std::string> render{"render", "--in", in, "--out", out};
    auto with = [&](const std::vector<std::string>& more) { return testutil::plus(render, more); };
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    };
    const std::string gainRange = "it takes a number from -24.0 to 24.0 dB";
    // dir / "" names the folder itself: refused as not a regular file for --in, and as lacking a
    // file name for --out.
    const Case cases[] = {
        {{"render", "--in", dir / "missing.wav", "--out", out}, "missing.wav: there is no such file"},
        {{"render", "--in", dir / "junk.wav", "--out", out}, "cannot read"},
        {{"render", "--in", dir.operator/(""), "--out", out}, "it is not a regular file"},
        {with({"--set", "Nothing=1"}), "unknown parameter 'Nothing'"},
        // Out of range or not a number: refused, never clamped or read in part.
        {with({"--set", "Gain=loud"}), "'loud' is not a value of Gain: " + gainRange},
        {with({"--set", "Gain=100"}), "'100' is not a value of Gain"},
        {with({"--set", "Gain=24.01"}), "'24.01' is not a value of Gain"},
        {with({"--set", "Gain=-30"}), "'-30' is not a value of Gain"},
        {with({"--set", "Gain=inf"}), "'inf' is not a value of Gain"},
        {with({"--set", "Gain=nan"}), "'nan' is not a value of Gain"},
        {with({"--set", "Gain=7abc"}), "'7abc' is not a value of Gain"},
        {with({"--set", "Gain=7 st"}), "'7 st' is not a value of Gain"},
        // Values are decimal: 0x10 is not 16.
        {with({"--set", "Gain=0x10"}), "'0x10' is not a value of Gain"},
        {with({"--set", "Gain=0x1p3"}), "'0x1p3' is not a value of Gain"},
        {with({"--set", "Gain=1,5"}), "'1,5' is not a value of Gain"},
        {with({"--set", "Gain="}), "'' is not a value of Gain"},
        {with({"--set", "Mode=Loud"}), "'Loud' is not a value of Mode: it takes Clean, Warm or Hot"},
        {with({"--set", "Steps=2.5"}), "'2.5' is not a value of Steps: it takes 1, 2, 3 or 4"},
        {with({"--set", "Enabled=maybe"}), "it takes no or yes"},
        {with({"--preset", "Nowhere"}), "unknown preset 'Nowhere'"},
        {with({"--preset", "7"}), "unknown preset '7'"},
        {with({"--state-in", dir / "bad.plist"}), "corrupt state file"},
        {with({"--state-in", dir / "none.plist"}), "none.plist: there is no such file"},
        {{"render", "--in", in, "--out", dir / "out.mp3"}, "its extension names no type corvane-host writes"},
        {{"render", "--in", in, "--out", dir / "out"}, "its extension names no type"},
        {{"render", "--in", in, "--out", dir / "nowhere/out.wav"}, "there is no folder"},
        {{"render", "--in", in, "--out", dir.operator/("")}, "--out needs a file name"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.arguments) shown += a + " ";
        Outcome r = run(c.arguments);
        EXPECT_EQ(r.status, 1) << shown;
        expectOneLine(r, c.says, shown);
    }
    // Sorted before comparing so the order names() returns does not matter. Only the three inputs
    // may remain, so no refusal leaves an output or a partly written file behind.
    std::vector<std::string> left = dir.names();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"bad.plist", "in.wav", "junk.wav"})) << "nothing written, nothing left";
}

// The normalised value the state saved by `--state-out` holds for parameter `index`.
float savedValue(const std::string& statePath, int index) {
    // The parsed dictionary's "data" bytes hold the normalised values as 4-byte floats from byte
    // 24 on, so parameter 0 is at 24, 1 at 28 and 20 at 104. A parse failure gives NaN, which
    // fails any equality check on the result.
    std::string why;
    CFMutableDictionaryRef state = parsePropertyList(testutil::readBytes(statePath), why);
    EXPECT_NE(state, nullptr) << why;
    if (state == nullptr) return NAN;
    CFStringRef key = CFStringCreateWithCString(nullptr, "data", kCFStringEncodingUTF8);
    auto data = static_cast<CFDataRef>(CFDictionaryGetValue(state, key));
    float value = NAN;
    // memcpy reads the float whatever the alignment of the byte pointer, in the machine's byte
    // order.
    std::memcpy(&value, CFDataGetBytePtr(data) + 24 + 4 * index, 4);
    // Both releases come after the copy, since the byte pointer belongs to the dictionary's data.
    CFRelease(key);
    CFRelease(state);
    return value;
}

// Gain maps to (dB + 24) / 48. For example, 7 dB gives 31/48, 0 gives 0.5, 1e1 is 10 dB and gives
// 34/48, and "+.5" gives 24.5/48. The " -3.5 db" case shows that a leading space and a lower-case
// unit are accepted.
TEST(CorvaneHostValues, AreTakenInTheirUnitsUpToTheEndsOfTheirRange) {
    Folder dir;
    const std::string in = dir / "in.wav";
    ASSERT_TRUE(testutil::writeSound(in, testutil::makeSound(1, 100), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    struct Case {
        std::string gain;
        float normalized; // Gain runs from -24 to 24 dB
    };
    // An exponent may carry its sign: 1e+1 is 10, -2.5e-0 is -2.5.
    const Case cases[] = {{"-24", 0.0f},        {"24", 1.0f},   {"7dB", 31.0f / 48}, {" -3.5 db", 20.5f / 48},
                          {"0", 0.5f},          {"1e1", 34.0f / 48}, {"+.5", 24.5f / 48},
                          {"1e+1", 34.0f / 48}, {"-2.5e-0", 21.5f / 48}};
    for (const Case& c : cases) {
        // "mode=hot" in lower case selects Hot, and the same state file is overwritten each round,
        // so each check reads this round's values.
        Outcome r = run({"render", "--in", in, "--out", dir / "out.wav", "--set", "Gain=" + c.gain, "--set", "mode=hot",
                         "--state-out", dir / "state.plist"});
        ASSERT_EQ(r.status, 0) << c.gain << "\n" << r.err;
        EXPECT_FLOAT_EQ(savedValue(dir / "state.plist", 0), c.normalized) << c.gain;
        EXPECT_EQ(savedValue(dir / "state.plist", 1), 1.0f) << "Mode Hot, the last of three";
    }
}

// A seconds value with a signed exponent: 2.5e-1 s of tail at 48 kHz is 12000 frames after the input's 100.
TEST(CorvaneHostValues, ASignedExponentIsADecimal) {
    Folder dir;
    ASSERT_TRUE(testutil::writeSound(dir / "in.wav", testutil::makeSound(1, 100), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    Outcome r = run({"render", "--in", dir / "in.wav", "--out", dir / "out.wav", "--tail", "2.5e-1"});
    ASSERT_EQ(r.status, 0) << r.err;
    testutil::Sound out;
    ASSERT_TRUE(testutil::readSound(dir / "out.wav", out));
    EXPECT_EQ(out.frames(), 100u + 12000u);
}

// Fdbk runs from minus infinity (no feedback) to -1 dB: no decimal number reaches its minimum, so
// it is typed as the plug-in writes it, and a refusal says so.
TEST(CorvaneHostValues, AnEndAtInfinityIsTypedAsThePluginWritesIt) {
    Folder dir;
    ASSERT_TRUE(testutil::writeSound(dir / "in.wav", testutil::makeSound(1, 100), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    // With testPlugin set to false the run uses the other plug-in, whose parameter list has Fdbk
    // at index 20. --tail 0 is included in every run here.
    const std::vector<std::string> render{"render", "--in", dir / "in.wav", "--out", dir / "out.wav", "--tail", "0",
                                          "--state-out", dir / "state.plist"};
    Outcome off = run(testutil::plus(render, {"--set", "Fdbk=-inf"}), {.testPlugin = false});
    ASSERT_EQ(off.status, 0) << off.err;
    EXPECT_EQ(savedValue(dir / "state.plist", 20), 0.0f) << "Fdbk, parameter 20, at the bottom of its range";
    for (const char* value : {"0", "inf"}) {
        Outcome refused = run(testutil::plus(render, {"--set", std::string("Fdbk=") + value}), {.testPlugin = false});
        EXPECT_EQ(refused.status, 1) << value;
        // The whole of standard error is compared, so the refusal is its only line.
        EXPECT_EQ(refused.err, "corvane-host: '" + std::string(value) +
                                   "' is not a value of Fdbk: it takes a number up to -1.0, or -inf\n");
    }
}

// A failed write to standard output (a full disk here) is a failure too.
TEST(CorvaneHostOutput, AStandardOutputThatCannotBeWrittenEndsWithOne) {
    Folder dir;
    ASSERT_TRUE(testutil::writeSound(dir / "in.wav", testutil::makeSound(1, 100), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    // Writing to /dev/full fails with "No space left on device". The render case is included, so
    // its standard output is held to the same rule as the listings and help.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"params"}, {"presets"}, {"--help"}, {"render", "--in", dir / "in.wav", "--out", dir / "out.wav"}}) {
        Outcome r = run(arguments, {.standardOutput = "/dev/full"});
        EXPECT_EQ(r.status, 1) << arguments[0];
        EXPECT_EQ(r.err, "corvane-host: cannot write to standard output (No space left on device)\n") << arguments[0];
    }
}

// An error line quotes a bad token's start and end, not all of it: tokens from files can be
// megabytes long, and one on the command line 128 kB.
TEST(CorvaneHostRefusals, ErrorLinesQuoteAtMostAboutEightyBytesOfAToken) {
    Folder dir;
    ASSERT_TRUE(testutil::writeSound(dir / "in.wav", testutil::makeSound(1, 100), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    // Five mebibytes of '7' between an 'A' and a 'Z'. The quote expected is the first 48 bytes,
    // "...", then the last 29, which is 80 bytes in all.
    const std::string huge = "A" + std::string(5 << 20, '7') + "Z";
    testutil::writeBytes(dir / "huge.uiscript", "tick\nkey " + huge + "\n");
    testutil::writeBytes(dir / "huge.plist", "<plist version=\"1.0\"><dict><key>version</key><integer>" + huge +
                                                 "</integer></dict></plist>");
    // 100000 bytes stays under the 128 kB single-argument limit named above, so the program
    // receives the whole token.
    const std::string arg = "A" + std::string(100000, '7') + "Z"; // within the system's limit of one argument
    const std::string shown = "A" + std::string(47, '7') + "..." + std::string(28, '7') + "Z";
    const std::vector<std::string> render{"render", "--in", dir / "in.wav", "--out", dir / "out.wav"};
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    };
    // For an option the quote begins at "--", so 2 + 46 bytes come before "...". A 260-byte file
    // name is cut to "..." and its last 29 bytes, 25 'n's plus ".wav".
    const Case cases[] = {
        {{"snapshot", "--out", dir / "p.png", "--script", dir / "huge.uiscript"}, "2: unknown key '" + shown + "'"},
        {testutil::plus(render, {"--state-in", dir / "huge.plist"}), "'" + shown + "' is not an integer"},
        {testutil::plus(render, {"--set", "Gain=" + arg}), "'" + shown + "' is not a value of Gain"},
        {testutil::plus(render, {"--block", arg}), "not '" + shown + "'"},
        {testutil::plus(render, {"--preset", arg}), "unknown preset '" + shown + "'"},
        {testutil::plus(render, {"--" + arg}), "unknown option '--" + shown.substr(0, 46) + "..."},
        // A name longer than a name may be (255 bytes) names no file: shortened as a long path is.
        {{"render", "--in", dir / (std::string(256, 'n') + ".wav"), "--out", dir / "out.wav"},
         "..." + std::string(25, 'n') + ".wav: File name too long"},
        {{"render", "--in", dir / "in.wav", "--out", dir / (std::string(256, 'n') + ".wav")},
         "..." + std::string(25, 'n') + ".wav: File name too long"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.arguments);
        // Only a nonzero status is checked, since the cases mix usage errors (2) and refusals (1).
        // The 300-byte bound shows that the quoted token was shortened.
        EXPECT_NE(r.status, 0) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err.substr(0, 300);
        EXPECT_LT(r.err.size(), 300u) << c.says;
    }
}

TEST(CorvaneHostListings, ShowPresetsAndParametersAsTheHostSeesThemWithUnits) {
    Outcome presets = run({"presets"});
    ASSERT_EQ(presets.status, 0) << presets.err;
    // Each preset is its index right-aligned in two columns, two spaces, and its name.
    EXPECT_EQ(presets.out, " 0  Default\n 1  Quiet\n 2  Loud\n");
    Outcome params = run({"params", "--entry", "cm"});
    ASSERT_EQ(params.status, 0) << params.err;
    // Each parameter line gives the name, the range in its unit (or the choices, or "no or yes"),
    // and the default in the same form, in aligned columns. Matching whole lines checks the
    // padding too.
    for (const char* line : {"Gain           -24.0 to 24.0 dB                     default 0.0 dB\n",
                             "Mode           Clean, Warm or Hot                   default Clean\n",
                             "Enabled        no or yes                            default yes\n",
                             "Steps          1, 2, 3 or 4                         default 2\n"})
        EXPECT_NE(params.out.find(line), std::string::npos) << line << params.out;
    // The listing of the other plug-in shows that units and decimal places follow each parameter:
    // two decimals in semitones for Pitch, and a percent default.
    Outcome product = run({"params"}, {.testPlugin = false});
    ASSERT_EQ(product.status, 0) << product.err;
    EXPECT_NE(product.out.find("Pitch          -24.00 to 24.00 st"), std::string::npos) << product.out;
    EXPECT_NE(product.out.find("default 100 %"), std::string::npos) << product.out;
}

TEST(CorvaneHostDemo, SingsThroughTheInstalledPlugin) {
    Folder dir;
    // The demo needs no --in. It runs the other plug-in and is expected to print a quoted name on
    // standard output.
    Outcome r = run({"demo", "--out", dir / "demo.wav"}, {.testPlugin = false});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"Octaver Support\""), std::string::npos) << r.out;
    testutil::Sound out;
    ASSERT_TRUE(testutil::readSound(dir / "demo.wav", out));
    EXPECT_EQ(out.sampleRate, 44100);
    ASSERT_EQ(out.channels, 2);
    // 6 × 44100 = 264600 frames of stereo at 44.1 kHz: four seconds of sound and two of tail.
    EXPECT_EQ(out.frames(), size_t(6 * 44100)) << "four seconds and the tail";
    float peak = 0;
    // A peak above 0.01 and below 1.0 shows the result is neither silent nor at full scale.
    for (float v : out.samples) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.01f);
    EXPECT_LT(peak, 1.0f);
}

} // namespace
} // namespace host
