/*
 * Tests the parameter model through a test client: how each kind of parameter maps normalised
 * values to typed values and back, how host and GUI inputs are clamped or ignored, how values
 * become text and text becomes values, and how gestures, hovers and listeners are reported. The
 * fixture builds a fresh client for each test and attaches a recording host that writes into the
 * same log vector the logging listeners use. That single log shows the order in which the host and
 * the listeners hear each event. Table rows carry a reason string that is printed when a check
 * fails.
 */
#include "mivra/client/params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "testclient.h"

namespace mivra {
namespace {

using testutil::TestClient;
using namespace testutil; // parameter indices

// Non-finite inputs used to probe how host writes, GUI writes, parsing and mappings treat infinity
// and not-a-number.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class ParamsTest : public ::testing::Test {
protected:
    // Members are built in declaration order (client, log, host), so the host gets the address of
    // an already constructed log, and it is attached before any test body runs.
    ParamsTest() : client(createClient<TestClient>()), host(&log) { client->setHostCommand(&host); }
    // The client is destroyed in the destructor body, while the host and log members are still
    // alive.
    ~ParamsTest() override { destroyClient(client); }

    // Formats a chosen normalised value, not the current one, into a 64-byte buffer.
    std::string textOf(int index, double normalized) {
        char buffer[64];
        client->param(index)->stringFromNormalizedValue(normalized, buffer, sizeof buffer);
        return buffer;
    }
    // Formats the parameter's current value into a 64-byte buffer.
    std::string currentText(int index) {
        char buffer[64];
        client->param(index)->toDisplayN(buffer, sizeof buffer);
        return buffer;
    }

    TestClient* client;
    std::vector<std::string> log;
    testutil::RecordingHost host;
};

// ---- Mappings ------------------------------------------------------------------------------------

TEST_F(ParamsTest, NormalizedDefaultsMatchTheStoredPresetValues) {
    // Float32 values as factory banks store them.
    struct Row { int param; float expected; const char* why; };
    // Defaults are compared at float32 precision. For example, kTimeDiv's default 3 in 2..6 gives
    // (3 - 2) / (6 - 2) = 0.25, and kCross gives log(200/20) / log(20000/20) = 1/3, which is
    // 0.33333334 as a float. kEngine's default 5 has only two names, so it clamps to index 1 and
    // reads 1.0.
    const Row rows[] = {
        {kEnabled, 1.0f, "bool true"},
        {kPitch, 0.5f, "linear midpoint"},
        {kQuality, 0.5f, "enum index 1 of 0..2"},
        {kTimeDiv, 0.25f, "integer 3 of 2..6"},
        {kCross, 0.33333334f, "log: 200 Hz of 20..20000 is a third"},
        {kFeedback, 0.5050488f, "gain: -9.9 dB below -1 dB with shape 1.5"},
        {kDrive, 0.5f, "pow: 25 % with shape 2"},
        {kEngine, 1.0f, "enum default 5 clamped to the last value"},
    };
    // Casting to float first makes EXPECT_EQ an exact comparison at the precision a stored preset
    // has.
    for (const Row& r : rows)
        EXPECT_EQ(float(client->param(r.param)->getNormalizedDefault()), r.expected) << r.why;
}

TEST_F(ParamsTest, SetNormalizedStoresTheMappedTypedValue) {
    struct Row { int param; double normalized; double expected; const char* why; };
    // Worked values: kTimeDiv at 0.375 gives 2 + 4 * 0.375 = 3.5, which becomes 4. kPitch spans
    // -24..24, so 0.75 gives 12. kCross at 0.5 gives 20 * 1000^0.5 ≈ 632.46.
    const Row rows[] = {
        {kTimeDiv, 0.5, 4, "integer: 2 + 4 * 0.5"},
        {kTimeDiv, 0.375, 4, "integer: 3.5 rounds half away from zero"},
        {kTimeDiv, 1.3, 6, "integer: clamped"},
        {kQuality, 0.5, 1, "enum"},
        {kPitch, 0.75, 12, "linear"},
        {kCross, 0.5, 632.45553203367586, "log: geometric midpoint 20 * sqrt(1000)"},
        {kCross, 1.0, 20000, "log: top"},
        {kFeedback, 1.0, -1.0, "gain: top"},
        {kFeedback, 0.0, -kInf, "gain: 0 is silence"},
        {kDrive, 0.5, 25, "pow: 100 * 0.5^2"},
    };
    for (const Row& r : rows) {
        client->param(r.param)->setNormalized(r.normalized);
        // kTimeDiv and kQuality are read through the integer accessor; every other row is read as
        // a float.
        double typed = r.param == kTimeDiv || r.param == kQuality ? client->intParam(r.param).value()
                                                                  : client->floatParam(r.param).value();
        // Infinity is compared exactly, because a relative tolerance of infinity would be
        // meaningless. Finite values use a relative tolerance of 1e-9 plus a tiny absolute floor,
        // so an expectation of zero can still pass.
        if (std::isinf(r.expected)) EXPECT_EQ(typed, r.expected) << r.why;
        else EXPECT_NEAR(typed, r.expected, 1e-9 * std::fabs(r.expected) + 1e-12) << r.why;
    }
}

TEST_F(ParamsTest, LogMappingRoundTripsStoredValuesExactly) {
    // Extended precision keeps float32 presets landing on the values they were saved from.
    auto& time = client->floatParam(kCross);
    // Each float32 normalised value is set, read back as a double and narrowed to float again, and
    // must equal what went in.
    for (float n : {0.0f, 0.33333334f, 0.5f, 0.6666667f, 0.19174041f, 1.0f}) {
        time.setNormalized(n);
        EXPECT_EQ(float(time.getNormalized()), n);
    }
}

TEST_F(ParamsTest, IntegerGetNormalized) {
    // 0.25 maps to 2 + 4 * 0.25 = 3.
    client->param(kTimeDiv)->setNormalized(0.25);
    EXPECT_EQ(client->intParam(kTimeDiv).value(), 3);
    // The normalised value is recomputed from the stored integer, (3 - 2) / 4, and comes out
    // exactly 0.25.
    EXPECT_EQ(client->param(kTimeDiv)->getNormalized(), 0.25);
}

TEST_F(ParamsTest, BoolThresholdIsOneHalf) {
    auto& enabled = client->boolParam(kEnabled);
    enabled.setNormalized(0.49);
    EXPECT_FALSE(enabled.value());
    // The threshold is inclusive: exactly one half already turns the switch on.
    enabled.setNormalized(0.5);
    EXPECT_TRUE(enabled.value());
}

// The typed value that host interfaces carrying typed values (FL Studio) send and receive.
TEST_F(ParamsTest, TypedValueOfAHostsNormalizedValue) {
    struct Row { int param; double normalized; double expected; const char* why; };
    // typedFromNormalized converts without storing anything. kTimeDiv at 0.3 gives 2 + 4 * 0.3 =
    // 3.2, which rounds to 3. Out-of-range and not-a-number inputs end at the range's ends.
    const Row rows[] = {
        {kEnabled, 0.49, 0.0, "a switch is off below one half"},
        {kEnabled, 0.5, 1.0, "and on from one half"},
        {kEnabled, kNaN, 0.0, "not a number is off"},
        {kTimeDiv, 0.25, 3.0, "integer 3 of 2..6"},
        {kTimeDiv, 0.3, 3.0, "rounded to the nearest step"},
        {kQuality, 1.0, 2.0, "a choice's index"},
        {kPitch, 0.75, 12.0, "linear"},
        {kPitch, 1.5, 24.0, "clamped to the top"},
        {kPitch, -1.0, -24.0, "clamped to the bottom"},
        {kPitch, kNaN, -24.0, "not a number maps to the bottom, never to not a number"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(client->param(r.param)->typedFromNormalized(r.normalized), r.expected) << r.why;
}

// ---- Sanitising ----------------------------------------------------------------------------------

TEST_F(ParamsTest, HostValuesOutsideZeroToOneAreClampedAndNonFiniteIgnored) {
    // Each row gives the value sent, whether the write must be ignored, and the normalised value
    // expected after clamping.
    struct Row { double sent; bool ignored; double expectedNormalized; };
    const Row rows[] = {
        {kNaN, true, 0}, {kInf, true, 0}, {-kInf, true, 0},
        {1.5, false, 1.0}, {-0.5, false, 0.0}, {1e300, false, 1.0},
    };
    // Every parameter is first set to 0.5 from the host, so an ignored write shows up as an
    // unchanged normalised value. A huge finite value such as 1e300 clamps to 1 instead of being
    // ignored.
    for (int p = 0; p < kNumTestParams; ++p) {
        for (const Row& r : rows) {
            Parameter* param = client->param(p);
            param->setFromHost(0.5);
            double before = param->getNormalized();
            param->setFromHost(r.sent);
            double after = param->getNormalized();
            if (r.ignored) EXPECT_EQ(after, before) << param->name() << " sent " << r.sent;
            else EXPECT_EQ(after, r.expectedNormalized) << param->name() << " sent " << r.sent;
            // Float parameters must also stay inside their typed range, whatever their mapping.
            if (auto* f = dynamic_cast<FloatParameter*>(param)) {
                EXPECT_GE(f->value(), f->min()) << param->name();
                EXPECT_LE(f->value(), f->max()) << param->name();
            }
        }
    }
}

// At the ends of the log range, the computed value must not overshoot 20 or 20000.
TEST_F(ParamsTest, LogMappingStaysInsideItsRangeAtTheEnds) {
    auto& cross = client->floatParam(kCross);
    cross.setNormalized(1.0);
    EXPECT_LE(cross.value(), 20000.0);
    cross.setNormalized(0.0);
    EXPECT_GE(cross.value(), 20.0);
    EXPECT_EQ(cross.toNormalized(-5.0), 0.0); // below the range, not the logarithm of a negative
    EXPECT_EQ(cross.toNormalized(1e9), 1.0);
}

// ---- Text ----------------------------------------------------------------------------------------

TEST_F(ParamsTest, TextOfNormalizedValues) {
    struct Row { int param; double normalized; const char* expected; };
    // Text depends on each parameter's format. kOutGain maps linearly over -18..18, so 0.499 gives
    // -0.036, which prints as "-0.0", and 0.4985 gives -0.054, which prints as "-0.1". kPitch at
    // 0.49999 gives -0.00048, which prints as "-0.00".
    const Row rows[] = {
        {kEnabled, 0.5, "yes"},
        {kEnabled, 0.49, "no"},
        {kPitch, 0.75, "12.00"},
        {kOutGain, 0.75, "9.0"},
        {kQuality, 0.5, "STD"},
        {kTimeDiv, 0.25, "3"},
        {kCross, 1.0 / 3.0, "200"},
        {kFeedback, 0.0, "-inf"},
        {kFeedback, 1.0, "-1.0"},
        {kFeedback, 0.5050488, "-9.9"},
        {kDrive, 0.5, "25"},
        {kEngine, 0.0, "I1"},
        {kPitch, 7.0, "24.00"}, // clamped, like a stored value would be
        // The format prints the value as it is: a small negative value keeps its minus sign.
        {kOutGain, 0.499, "-0.0"},
        {kPitch, 0.49999, "-0.00"},
        {kOutGain, 0.4985, "-0.1"},
    };
    // Failures print the parameter's name, since several rows share a parameter.
    for (const Row& r : rows) EXPECT_EQ(textOf(r.param, r.normalized), r.expected) << client->param(r.param)->name();
}

TEST_F(ParamsTest, TextOfCurrentValuesIsCutToTheBuffer) {
    // These are the defaults: kQuality at index 1 and kEngine's clamped default at index 1.
    EXPECT_EQ(currentText(kQuality), "STD");
    EXPECT_EQ(currentText(kEngine), "I2");
    EXPECT_EQ(currentText(kTimeDiv), "3");
    EXPECT_EQ(currentText(kFeedback), "-9.9");
    char small[3] = {'x', 'x', 'x'};
    // A size of 2 leaves room for one character plus the terminator, so the text is cut to "S".
    client->param(kQuality)->toDisplayN(small, 2);
    EXPECT_STREQ(small, "S");
    // With size 0, the "S" left by the previous call stays in the buffer.
    client->param(kQuality)->toDisplayN(small, 0); // writes nothing
    EXPECT_STREQ(small, "S");
}

// expected is the normalised value after parsing; it is only checked when ok is true.
struct ParseRow {
    int param;
    const char* text;
    bool ok;
    double expected; // normalised
    const char* why;
};

TEST_F(ParamsTest, TextToValue) {
    // Worked parses: "12.7" reads the integer 12, which clamps to 6 and gives 1.0. "-1.2e1" is
    // -12, giving (-12 + 24) / 48 = 0.25. "0x1p4" is 16, giving 40/48. "inf" clamps to the top,
    // "nan" in any case is refused, and kFeedback's "-inf" reads back as 0.
    const ParseRow rows[] = {
        {kEnabled, "yes", true, 1.0, "exact yes"},
        {kEnabled, "no", true, 0.0, "exact no"},
        {kEnabled, "Yes", false, 0, "case-sensitive"},
        {kEnabled, "yes ", false, 0, "whole text"},
        {kQuality, "STD", true, 0.5, "enum name"},
        {kQuality, "std", false, 0, "enum names are case-sensitive"},
        {kEngine, "I2", true, 1.0, "enum name"},
        {kEngine, "I", false, 0, "prefix of a name"},
        {kTimeDiv, "4", true, 0.5, "integer"},
        {kTimeDiv, "12.7", true, 1.0, "reads 12, clamped"},
        {kTimeDiv, "abc", false, 0, "no number"},
        {kTimeDiv, "", false, 0, "empty"},
        {kTimeDiv, "-", false, 0, "sign alone"},
        {kPitch, "12", true, 0.75, "float"},
        {kPitch, " 12 st", true, 0.75, "unit after the number"},
        {kPitch, "-1.2e1", true, 0.25, "exponent"},
        {kPitch, "0x1p4", true, (16.0 + 24) / 48, "hexadecimal float"},
        {kPitch, "1e9", true, 1.0, "clamped to the range"},
        {kPitch, "inf", true, 1.0, "infinity clamps"},
        {kPitch, "abc", false, 0, "no number"},
        {kPitch, "nan", false, 0, "not a number"},
        {kPitch, "NaN", false, 0, "not a number, any case"},
        {kPitch, ".", false, 0, "no digits"},
        {kFeedback, "-inf", true, 0.0, "the text shown at 0 reads back"},
        {kFeedback, "-1", true, 1.0, "top"},
        {kCross, "-5", true, 0.0, "below a log range"},
    };
    for (const ParseRow& r : rows) {
        // n starts at 0.125, so a failed parse has to overwrite it with not-a-number rather than
        // leave it alone.
        double n = 0.125;
        // The length is passed explicitly, so the parser is given a counted text.
        bool ok = client->param(r.param)->normalizedValueFromString(r.text, std::strlen(r.text), n);
        EXPECT_EQ(ok, r.ok) << r.why << " (" << r.text << ")";
        if (r.ok) EXPECT_DOUBLE_EQ(n, r.expected) << r.why;
        else EXPECT_TRUE(std::isnan(n)) << r.why << ": a failed parse leaves not-a-number";
    }
}

TEST_F(ParamsTest, IntegerTextReadsSignedHexadecimal) {
    // This parameter is built on its own with the range -20..20. Leading spaces are skipped, and
    // "-0x10" is -16, giving (-16 + 20) / 40 = 0.1.
    IntegerParameter wide(0, "Wide", "", -20, 20, 0);
    double n;
    ASSERT_TRUE(wide.normalizedValueFromString("  -0x10", 7, n));
    EXPECT_DOUBLE_EQ(n, (-16.0 + 20) / 40);
}

TEST_F(ParamsTest, TextsOf128BytesOrMoreAreRefused) {
    // 127 bytes of spaces end in the digit 5. This is the longest text accepted for both the
    // integer parser and the float parser.
    std::string text(127, ' ');
    text[126] = '5';
    double n;
    for (int p : {kTimeDiv, kPitch}) {
        EXPECT_TRUE(client->param(p)->normalizedValueFromString(text.data(), 127, n));
        std::string longer = text + " ";
        // One more byte reaches 128 and is refused, even though it is only a trailing space.
        EXPECT_FALSE(client->param(p)->normalizedValueFromString(longer.data(), 128, n));
        EXPECT_TRUE(std::isnan(n));
    }
}

// ---- Gestures, GUI writes and listeners -----------------------------------------------------------

// Logs every callback into the same list as the host, with the parameter's edit state.
class LoggingListener : public IParameterListener {
public:
    // Keeps a pointer to the caller's log and the listener's name; both must outlive the listener.
    LoggingListener(std::vector<std::string>* log, const char* name) : log_(log), name_(name) {}
    void onParameterChanged(Parameter* p) override { add("changed", p); }
    void onBeginParameterEdit(Parameter* p) override { add("beginEdit", p); }
    void onEndParameterEdit(Parameter* p) override { add("endEdit", p); }
    void onBeginParameterHover(Parameter* p) override { add("beginHover", p); }
    void onEndParameterHover(Parameter* p) override { add("endHover", p); }

private:
    void add(const char* what, Parameter* p) {
        // " editing" is appended when the parameter reports an open edit during the callback. This
        // shows that the edit state is already set when beginEdit is notified and still set when
        // endEdit is notified.
        log_->push_back(std::string(name_) + " " + what + (p->isEditing() ? " editing" : ""));
    }
    std::vector<std::string>* log_;
    const char* name_;
};

TEST_F(ParamsTest, GestureReachesHostThenListenersInOrder) {
    LoggingListener a(&log, "a"), b(&log, "b");
    Parameter* pitch = client->param(kPitch);
    pitch->addListener(&a);
    pitch->addListener(&b);

    // Hover reaches only the listeners, never the host. The edit begin, the change and the edit
    // end each reach the host before the listeners.
    pitch->beginParamHover();
    pitch->beginParamEdit();
    client->floatParam(kPitch).setFromGUINormalized(0.75);
    // The host write of 0.1 is dropped because the gesture is still open, so pitch stays at 12
    // from the GUI's 0.75.
    pitch->setFromHost(0.1); // ignored while the gesture is open
    pitch->endParamEdit();
    pitch->endParamHover();

    const std::vector<std::string> expected = {
        "a beginHover", "b beginHover",
        "begin 1", "a beginEdit editing", "b beginEdit editing",
        "automate 1 0.75", "a changed editing", "b changed editing",
        "end 1", "a endEdit editing", "b endEdit editing",
        "a endHover", "b endHover",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(client->floatParam(kPitch).value(), 12.0);

    log.clear();
    // 0.25 maps to -24 + 48 * 0.25 = -12. The listeners hear the change, but no automate entry
    // reaches the host.
    pitch->setFromHost(0.25); // applies again, and is not reported back to the host
    EXPECT_EQ(client->floatParam(kPitch).value(), -12.0);
    EXPECT_EQ(log, (std::vector<std::string>{"a changed", "b changed"}));
    // The listeners are removed before these locals go out of scope, since the parameters keep
    // pointers to them.
    pitch->removeListener(&a);
    pitch->removeListener(&b);
}

TEST_F(ParamsTest, GuiWritesClampAndReportTheNormalizedValue) {
    // Each row holds a GUI write, the typed value it must leave, and the single host entry it must
    // log: the parameter index, then the normalised value sent.
    struct Row { const char* what; std::function<void()> write; int param; double typed; const char* reported; };
    // Worked rows: assignFromGUI(-12) on pitch reports (-12 + 24) / 48 = 0.25. kTimeDiv at 0.375
    // stores 4 and reports 0.5, computed from the rounded integer. -3 clamps to 2 and reports 0.
    // The toggle turns the default true to false, and minus infinity dB reports 0.
    const Row rows[] = {
        {"float normalised beyond 1", [&] { client->floatParam(kOutGain).setFromGUINormalized(1.7); }, kOutGain, 18,
         "automate 2 1"},
        {"float plain above max", [&] { client->floatParam(kPitch).assignFromGUI(30.0); }, kPitch, 24,
         "automate 1 1"},
        {"float plain", [&] { client->floatParam(kPitch).assignFromGUI(-12.0); }, kPitch, -12, "automate 1 0.25"},
        {"integer normalised", [&] { client->intParam(kTimeDiv).setFromGUINormalized(0.375); }, kTimeDiv, 4,
         "automate 4 0.5"},
        {"integer plain below min", [&] { client->intParam(kTimeDiv).assignFromGUI(-3); }, kTimeDiv, 2,
         "automate 4 0"},
        {"enum plain", [&] { client->intParam(kQuality).assignFromGUI(2); }, kQuality, 2, "automate 3 1"},
        {"bool toggle", [&] { client->boolParam(kEnabled).toggleFromGUI(); }, kEnabled, 0, "automate 0 0"},
        {"bool plain", [&] { client->boolParam(kEnabled).assignFromGUI(true); }, kEnabled, 1, "automate 0 1"},
        {"gain plain at minus infinity", [&] { client->floatParam(kFeedback).assignFromGUI(-kInf); }, kFeedback,
         -kInf, "automate 6 0"},
    };
    // The log is cleared for each row, and the listener is attached only around the single write.
    // The expected order is the host report, then the listener's change.
    for (const Row& r : rows) {
        log.clear();
        LoggingListener listener(&log, "l");
        client->param(r.param)->addListener(&listener);
        r.write();
        client->param(r.param)->removeListener(&listener);
        EXPECT_EQ(log, (std::vector<std::string>{r.reported, "l changed"})) << r.what;
        // Reads the typed value with the accessor that matches the parameter's kind.
        double typed = r.param == kEnabled ? double(client->boolParam(kEnabled).value())
                       : r.param == kTimeDiv || r.param == kQuality ? double(client->intParam(r.param).value())
                                                                    : client->floatParam(r.param).value();
        EXPECT_EQ(typed, r.typed) << r.what;
    }
}

// Not-a-number from the GUI is dropped before anything reaches the host. Pitch keeps its default 0
// and kTimeDiv keeps its default 3.
TEST_F(ParamsTest, GuiWritesIgnoreNotANumber) {
    client->floatParam(kPitch).assignFromGUI(kNaN);
    client->floatParam(kPitch).setFromGUINormalized(kNaN);
    client->intParam(kTimeDiv).setFromGUINormalized(kNaN);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(client->floatParam(kPitch).value(), 0.0);
    EXPECT_EQ(client->intParam(kTimeDiv).value(), 3);
}

TEST_F(ParamsTest, RemovingTheFirstOfThreeListenersMovesTheLastIntoItsPlace) {
    std::vector<std::string> order;
    LoggingListener first(&order, "first"), second(&order, "second"), third(&order, "third");
    Parameter* p = client->param(kDrive);
    p->addListener(&first);
    p->addListener(&second);
    p->addListener(&third);
    // Removing the first listener moves the last one into its slot, so notification order becomes
    // third, then second. Removing a listener that is not present changes nothing.
    p->removeListener(&first);
    p->removeListener(&first); // absent: nothing
    p->beginParamHover();
    EXPECT_EQ(order, (std::vector<std::string>{"third beginHover", "second beginHover"}));
    p->removeListener(&second);
    p->removeListener(&third);
}

// Gestures nest by count. After one of two ends, an edit is still open and the host's 1.0 is
// ignored. Only after the last end does it apply and give 24.
TEST_F(ParamsTest, NestedGesturesKeepHostValuesOutUntilTheLastEnds) {
    Parameter* p = client->param(kPitch);
    p->beginParamEdit();
    p->beginParamEdit();
    p->endParamEdit();
    p->setFromHost(1.0);
    EXPECT_EQ(client->floatParam(kPitch).value(), 0.0);
    p->endParamEdit();
    p->setFromHost(1.0);
    EXPECT_EQ(client->floatParam(kPitch).value(), 24.0);
}

// The enum keeps its own copy of the names, so changing the caller's array afterwards does not
// change the displayed text. A default of 5 over two names clamps to index 1.
TEST(EnumParameter, DefaultIsClampedAndStringsAreCopied) {
    char first[] = "I1";
    const char* names[] = {first, "I2"};
    EnumParameter engine(0, "Engine", names, 2, 5);
    first[0] = 'X'; // the parameter holds its own copy
    EXPECT_EQ(engine.value(), 1);
    EXPECT_EQ(engine.defaultValue(), 1);
    engine.setNormalized(0.0);
    char text[8];
    engine.toStringN(text, sizeof text);
    EXPECT_STREQ(text, "I1");
    // A parameter built this way is automatable, while the object returned by nonAutomatable() is
    // not.
    EXPECT_FALSE(engine.isAutomatable() == false);
    EXPECT_FALSE(engine.nonAutomatable()->isAutomatable());
}

} // namespace
} // namespace mivra
