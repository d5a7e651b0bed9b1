#include "plugin/parameters.h"

#include <cmath>
#include <limits>

#include "mivra/core/nogc.h"

namespace plugin {

namespace {

constexpr double kDbToLn = 0.11512925464970228;   // ln 10 / 20
constexpr double kLnToDb = 8.685889638065037;     // 20 / ln 10
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

} // namespace

CorvaneFeedbackParameter::CorvaneFeedbackParameter(int index, const char* name, const char* label, double maxDb,
                                                   double defaultDb, int decimals)
    : FloatParameter(index, name, label, kMinusInfinity, maxDb, defaultDb, decimals), maxDb_(maxDb) {}

double CorvaneFeedbackParameter::toNormalized(double dB) const {
    double n = std::pow(std::exp(dB * kDbToLn) / std::exp(maxDb_ * kDbToLn), 1.0 / shape_);
    return n < 0.0 ? 0.0 : n > 1.0 ? 1.0 : n;
}

double CorvaneFeedbackParameter::fromNormalized(double normalized) const {
    return std::log(std::exp(maxDb_ * kDbToLn) * std::pow(normalized, shape_)) * kLnToDb;
}

mivra::Vec<mivra::Parameter*> buildCorvaneParameters() {
    using namespace mivra;
    static const char* const kQualities[] = {"SOFT", "STD", "MAX"};
    static const char* const kEngines[] = {"I1", "I2"};

    Vec<Parameter*> p;
    p.reserve(param::count);
    p.pushBack(mallocNew<BoolParameter>(param::enabled, "Enabled", "", true));
    p.pushBack(mallocNew<LinearFloatParameter>(param::pitch, "Pitch", "st", -24.0, 24.0, 0.0, 2));
    p.pushBack(mallocNew<LinearFloatParameter>(param::formant, "Formant", "st", -24.0, 24.0, 0.0, 2));
    p.pushBack(mallocNew<LinearFloatParameter>(param::lrShift, "L/R Shift", "cents", -50.0, 50.0, 0.0, 2));
    p.pushBack(mallocNew<EnumParameter>(param::quality, "Quality", kQualities, 3, 1));
    p.pushBack(mallocNew<IntegerParameter>(param::timeDiv, "Time Div", "", 2, 6, 3));
    p.pushBack(mallocNew<LinearFloatParameter>(param::stereoLink, "Stereo Link", "%", 0.0, 100.0, 100.0, 0));
    p.pushBack(mallocNew<LinearFloatParameter>(param::tonalBoost, "Tonal Boost", "", -10.0, 10.0, 0.0, 0));
    p.pushBack(mallocNew<LinearFloatParameter>(param::outGain, "Out Gain", "dB", -18.0, 18.0, 0.0, 1));
    p.pushBack(mallocNew<LinearFloatParameter>(param::wet, "Wet", "%", 0.0, 100.0, 100.0, 0));
    p.pushBack(mallocNew<BoolParameter>(param::rate, "Rate", "", false));
    p.pushBack(mallocNew<BoolParameter>(param::game, "Game", "", false));
    p.pushBack(mallocNew<BoolParameter>(param::tube, "Tube", "", false));
    p.pushBack(mallocNew<LinearFloatParameter>(param::eqLow, "EQ Low", "dB", -24.0, 12.0, 0.0, 1));
    p.pushBack(mallocNew<LinearFloatParameter>(param::eqMid, "EQ Mid", "dB", -24.0, 12.0, 0.0, 1));
    p.pushBack(mallocNew<LinearFloatParameter>(param::eqHigh, "EQ High", "dB", -24.0, 12.0, 0.0, 1));
    p.pushBack(mallocNew<LogFloatParameter>(param::eqCross1, "EQ Cross1", "hz", 20.0, 20000.0, 200.0, 0));
    p.pushBack(mallocNew<LogFloatParameter>(param::eqCross2, "EQ Cross2", "hz", 20.0, 20000.0, 2000.0, 0));
    p.pushBack(mallocNew<BoolParameter>(param::delay, "Delay", "", false));
    p.pushBack(mallocNew<LogFloatParameter>(param::time, "Time", "", 40.0, 1000.0, 200.0, 0));
    p.pushBack(mallocNew<CorvaneFeedbackParameter>(param::fdbk, "Fdbk", "", -1.0, -9.9, 1));
    p.pushBack(mallocNew<BoolParameter>(param::pingPong, "Ping-Pong", "", false));
    p.pushBack(mallocNew<LinearFloatParameter>(param::delayPan, "Delay Pan", "deg", -90.0, 90.0, 0.0, 0));
    p.pushBack(mallocNew<LinearFloatParameter>(param::diffusion, "Diffusion", "%", 0.0, 100.0, 0.0, 0));
    p.pushBack(mallocNew<BoolParameter>(param::spectrum, "Spectrum", "", true));
    p.pushBack(mallocNew<BoolParameter>(param::robot, "Robot", "", false));
    p.pushBack(mallocNew<EnumParameter>(param::engine, "Engine", kEngines, 2, 1));
    return p;
}

} // namespace plugin
