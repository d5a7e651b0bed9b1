/*
 * Implements the parameter types. The base owns the value and listener locks, the edit count, and
 * the reporting to the host and the listeners; the subclasses map between a typed value and the
 * normalised view. Host writes go through setFromHost, which filters the value and then calls the
 * subclass's setNormalized. Widget writes go through commitFromGUI, which stores under the value
 * lock and reads the normalised value back, then tells the host and the listeners only after
 * unlocking. Float subclasses supply only the two mappings; clamping, formatting and parsing stay
 * in FloatParameter, and integer and float parsing share one helper.
 */
#include "mivra/client/params.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "mivra/client/client.h"
#include "mivra/core/fatal.h"
#include "mivra/core/string.h"

namespace mivra {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reads a number from text of `length` bytes: leading white space, a sign, a decimal or "0x"
// hexadecimal integer part and, with `allowFloat`, a fraction, an exponent or an infinity. The
// text must start with a number (trailing text such as a unit is ignored); "nan" is refused.
bool parseNumber(const char* text, size_t length, bool allowFloat, double& out) {
    // The copy needs one more byte for the terminator, so texts of 128 bytes or more are refused.
    if (length >= Parameter::kMaxTextLength) return false;
    char buffer[Parameter::kMaxTextLength];
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    bool noNumber = false;
    double value = stb__clex_parse_number_literal(buffer, nullptr, &noNumber, allowFloat);
    // Not-a-number is refused here, so no caller gets one from text; infinities go on to the
    // mappings.
    if (noNumber || std::isnan(value)) return false;
    out = value;
    return true;
}

} // namespace

double clampNormalized(double normalized) {
    // A negated comparison is used because not-a-number fails every comparison and so lands on 0
    // together with negatives: -0.2 and NaN give 0, 1.7 gives 1, and 0.4 stays.
    if (!(normalized >= 0.0)) return 0.0;
    return normalized > 1.0 ? 1.0 : normalized;
}

// ---------------------------------------------------------------------------------------------
// Parameter

Parameter::Parameter(int index, const char* name, const char* label) : index_(index), name_(name), label_(label) {
    valueMutex_.lazyThreadSafeInitialization();
    listenersMutex_.lazyThreadSafeInitialization();
}

Parameter::~Parameter() = default;

// Scoped locks: a listener added, or a listener's call, that runs out of memory inside a
// ReportOutOfMemory scope (the editor being made, a frame) must not leave the list locked.
void Parameter::addListener(IParameterListener* listener) {
    MutexLocker locked(listenersMutex_);
    listeners_.pushBack(listener);
}

void Parameter::removeListener(IParameterListener* listener) {
    MutexLocker locked(listenersMutex_);
    // find gives a negative position when the listener is absent, so removing an unknown listener
    // does nothing. removeSwapLast fills the gap with the last entry, so the others may be
    // notified in a different order afterwards.
    ptrdiff_t position = listeners_.find(listener);
    if (position >= 0) listeners_.removeSwapLast(size_t(position));
}

// Index-based so that a listener may add or remove listeners of this parameter from its callback.
template <typename Call>
void Parameter::forEachListener(Call&& call) {
    MutexLocker locked(listenersMutex_);
    // The length is read again on every pass, so a listener added from a callback is also called
    // in the same round.
    for (size_t i = 0; i < listeners_.length(); ++i) call(listeners_[i]);
}

void Parameter::notifyChanged() {
    forEachListener([this](IParameterListener* l) { l->onParameterChanged(this); });
}

void Parameter::automateToHost(double normalized) {
    // With no client or no host command, the host is not told; the host call takes the value
    // narrowed to float.
    IHostCommand* host = client_ ? client_->hostCommand() : nullptr;
    if (host) host->paramAutomate(index_, float(normalized));
}

void Parameter::setFromHost(double normalized) {
    if (editCount_.load() > 0) return; // the user's gesture wins over automation
    // Infinities are filtered here; not-a-number would also be dropped by every setNormalized.
    if (!std::isfinite(normalized)) return;
    setNormalized(normalized);
    notifyChanged();
}

void Parameter::beginParamEdit() {
    // The count is raised before the host and listeners hear of the gesture, so a host value that
    // arrives meanwhile is already ignored by setFromHost; nested gestures stack.
    editCount_.fetch_add(1);
    IHostCommand* host = client_ ? client_->hostCommand() : nullptr;
    if (host) host->beginParamEdit(index_);
    forEachListener([this](IParameterListener* l) { l->onBeginParameterEdit(this); });
}

void Parameter::endParamEdit() {
    IHostCommand* host = client_ ? client_->hostCommand() : nullptr;
    if (host) host->endParamEdit(index_);
    forEachListener([this](IParameterListener* l) { l->onEndParameterEdit(this); });
    // The count is lowered last, so host values stay blocked until the host and every listener
    // have seen the end of the gesture.
    editCount_.fetch_sub(1);
}

void Parameter::beginParamHover() {
    forEachListener([this](IParameterListener* l) { l->onBeginParameterHover(this); });
}

void Parameter::endParamHover() {
    forEachListener([this](IParameterListener* l) { l->onEndParameterHover(this); });
}

// ---------------------------------------------------------------------------------------------
// BoolParameter

BoolParameter::BoolParameter(int index, const char* name, const char* label, bool defaultValue)
    : Parameter(index, name, label), value_(defaultValue), defaultValue_(defaultValue) {}

void BoolParameter::store(bool value) {
    valueMutex().lock();
    value_.exchange(value);
    valueMutex().unlock();
}

double BoolParameter::getNormalized() {
    valueMutex().lock();
    bool v = value_.load();
    valueMutex().unlock();
    return v ? 1.0 : 0.0;
}

double BoolParameter::getNormalizedDefault() { return defaultValue_ ? 1.0 : 0.0; }

void BoolParameter::setNormalized(double normalized) {
    // 0.5 and above stores true and anything below stores false; not-a-number stores nothing and
    // keeps the previous value.
    if (std::isnan(normalized)) return;
    store(isOnNormalized(normalized));
}

// Read and inverted under one hold of the lock, so two quick toggles from different threads
// cannot both store the same value.
void BoolParameter::toggleFromGUI() {
    commitFromGUI([&] { value_.exchange(!value_.load()); });
}

void BoolParameter::assignFromGUI(bool value) {
    commitFromGUI([&] { value_.exchange(value); });
}

void BoolParameter::stringFromNormalizedValue(double normalized, char* buffer, size_t size) {
    std::snprintf(buffer, size, "%s", isOnNormalized(normalized) ? "yes" : "no");
}

void BoolParameter::toStringN(char* buffer, size_t size) {
    std::snprintf(buffer, size, "%s", value() ? "yes" : "no");
}

bool BoolParameter::normalizedValueFromString(const char* text, size_t length, double& normalized) {
    normalized = kNaN;
    // Only exact, case-sensitive bytes match: "No", "yes " or "1" fail and leave normalized at
    // not-a-number.
    if (length == 2 && std::memcmp(text, "no", 2) == 0) {
        normalized = 0.0;
        return true;
    }
    if (length == 3 && std::memcmp(text, "yes", 3) == 0) {
        normalized = 1.0;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// IntegerParameter

IntegerParameter::IntegerParameter(int index, const char* name, const char* label, int min, int max,
                                   int defaultValue)
    : Parameter(index, name, label), value_(defaultValue), min_(min), max_(max), defaultValue_(defaultValue) {
    fatalUnless(min <= max, "IntegerParameter needs min <= max");
}

void IntegerParameter::store(int value) {
    valueMutex().lock();
    value_.exchange(value);
    valueMutex().unlock();
}

double IntegerParameter::toNormalized(int value) const {
    // A one-value range maps to 0 instead of dividing by zero. Otherwise, with min -2 and max 2,
    // the value 1 gives 3 / 4 = 0.75.
    if (max_ == min_) return 0.0;
    return clampNormalized((double(value) - min_) / (double(max_) - min_));
}

int IntegerParameter::fromNormalized(double normalized) const {
    // With min 0 and max 10, normalised 0.25 gives 2.5, which rounds to 3; with min -10 and max 0
    // it gives -7.5, which rounds to -8.
    double x = (double(max_) - min_) * clampNormalized(normalized) + min_;
    x += x < 0 ? -0.5 : 0.5; // halves away from zero
    double truncated = std::trunc(x);
    if (truncated < min_) return min_;
    if (truncated > max_) return max_;
    return int(truncated);
}

double IntegerParameter::getNormalized() {
    valueMutex().lock();
    int v = value_.load();
    valueMutex().unlock();
    return toNormalized(v);
}

double IntegerParameter::getNormalizedDefault() { return toNormalized(defaultValue_); }

void IntegerParameter::setNormalized(double normalized) {
    if (std::isnan(normalized)) return;
    store(fromNormalized(normalized));
}

void IntegerParameter::setFromGUINormalized(double normalized) {
    if (std::isnan(normalized)) return;
    int v = fromNormalized(normalized);
    // Mapping and rounding happen before the lock is taken, so the lock is held only for the store
    // and the read-back.
    commitFromGUI([&] { value_.exchange(v); });
}

void IntegerParameter::assignFromGUI(int value) {
    // The value is clamped before the lock: with a range of 0 to 10, 15 stores 10 and the host
    // hears normalised 1.
    int v = value < min_ ? min_ : value > max_ ? max_ : value;
    commitFromGUI([&] { value_.exchange(v); });
}

void IntegerParameter::stringFromNormalizedValue(double normalized, char* buffer, size_t size) {
    std::snprintf(buffer, size, "%d", fromNormalized(normalized));
}

void IntegerParameter::toStringN(char* buffer, size_t size) { std::snprintf(buffer, size, "%d", value()); }

bool IntegerParameter::normalizedValueFromString(const char* text, size_t length, double& normalized) {
    normalized = kNaN;
    double parsed;
    if (!parseNumber(text, length, false, parsed)) return false;
    // Trailing text is ignored, so "7 steps" with a range of 0 to 10 gives 0.7; a number outside
    // the range yields 0 or 1 through the clamp in toNormalized.
    normalized = toNormalized(int(parsed)); // the parser clamped to the 32-bit range
    return true;
}

// ---------------------------------------------------------------------------------------------
// EnumParameter

EnumParameter::EnumParameter(int index, const char* name, const char* const* possibleValues, int count,
                             int defaultValue)
    : IntegerParameter(index, name, "", 0, count - 1,
                       defaultValue < 0 ? 0 : defaultValue > count - 1 ? count - 1 : defaultValue) {
    // By this point the base already holds the default clamped into [0, count - 1]: a default of 5
    // with three strings becomes 2.
    fatalUnless(count >= 1, "EnumParameter needs at least one value");
    possibleValues_.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        size_t n = std::strlen(possibleValues[i]);
        // Each string gets its own malloc copy, so the caller's array may go away after
        // construction; the destructor frees them.
        char* copy = static_cast<char*>(std::malloc(n + 1));
        if (copy == nullptr) fatalStop("out of memory");
        std::memcpy(copy, possibleValues[i], n + 1);
        possibleValues_[size_t(i)] = copy;
    }
}

EnumParameter::~EnumParameter() {
    for (char* s : possibleValues_) std::free(s);
}

void EnumParameter::stringFromNormalizedValue(double normalized, char* buffer, size_t size) {
    std::snprintf(buffer, size, "%s", possibleValue(fromNormalized(normalized)));
}

void EnumParameter::toStringN(char* buffer, size_t size) {
    std::snprintf(buffer, size, "%s", possibleValue(value()));
}

bool EnumParameter::normalizedValueFromString(const char* text, size_t length, double& normalized) {
    normalized = kNaN;
    for (int i = 0; i < numPossibleValues(); ++i) {
        const char* candidate = possibleValue(i);
        // The length is compared first, so a prefix such as "Sa" does not match "Saw". Matching is
        // exact and case-sensitive, and the first equal string wins.
        if (std::strlen(candidate) == length && std::memcmp(candidate, text, length) == 0) {
            normalized = toNormalized(i);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// FloatParameter

FloatParameter::FloatParameter(int index, const char* name, const char* label, double min, double max,
                               double defaultValue, int decimals)
    : Parameter(index, name, label), value_(defaultValue), min_(min), max_(max), defaultValue_(defaultValue) {
    fatalUnless(decimals >= 0 && decimals <= 9, "FloatParameter decimals must be 0 to 9");
    fatalUnless(min <= max, "FloatParameter needs min <= max");
    // Index 3 of "%2.2f" is the precision digit: 3 decimals give "%2.3f", so 1.23456 prints as
    // "1.235".
    format_[3] = char('0' + decimals);
}

bool FloatParameter::store(double value) {
    if (std::isnan(value)) return false;
    // The value is clamped before the lock: with a range of 0 to 1, 1.4 stores 1.
    value = value < min_ ? min_ : value > max_ ? max_ : value;
    valueMutex().lock();
    value_.exchange(value);
    valueMutex().unlock();
    return true;
}

double FloatParameter::getNormalized() {
    valueMutex().lock();
    double v = value_.load();
    valueMutex().unlock();
    // The result is clamped again, so a mapping that lands slightly outside [0, 1] is still
    // reported in range.
    return clampNormalized(toNormalized(v));
}

double FloatParameter::getNormalizedDefault() { return clampNormalized(toNormalized(defaultValue_)); }

void FloatParameter::setNormalized(double normalized) {
    if (std::isnan(normalized)) return;
    store(fromNormalized(clampNormalized(normalized)));
}

void FloatParameter::setFromGUINormalized(double normalized) {
    if (std::isnan(normalized)) return;
    assignFromGUI(fromNormalized(clampNormalized(normalized)));
}

void FloatParameter::assignFromGUI(double value) {
    if (std::isnan(value)) return;
    // store takes the value lock again while commitFromGUI holds it; the lock is recursive, so
    // this nests instead of blocking.
    commitFromGUI([&] { store(value); });
}

// The format applied to the value as it is: a small negative value prints as "-0.0", which
// reads back as a value that rounds to the same text's number.
void FloatParameter::format(double value, char* buffer, size_t size) const {
    if (size == 0) return;
    std::snprintf(buffer, size, format_, value);
}

void FloatParameter::stringFromNormalizedValue(double normalized, char* buffer, size_t size) {
    // Not-a-number is passed to the mapping unchanged; every other value is first clamped to [0,
    // 1].
    double n = std::isnan(normalized) ? normalized : clampNormalized(normalized);
    format(fromNormalized(n), buffer, size);
}

void FloatParameter::toStringN(char* buffer, size_t size) { format(value(), buffer, size); }

bool FloatParameter::normalizedValueFromString(const char* text, size_t length, double& normalized) {
    normalized = kNaN;
    double parsed;
    if (!parseNumber(text, length, true, parsed)) return false;
    // An infinity is accepted: for a linear range it maps to 1 after clamping, and for a gain
    // parameter "-inf" maps to 0.
    normalized = clampNormalized(toNormalized(parsed));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Mappings

LinearFloatParameter::LinearFloatParameter(int index, const char* name, const char* label, double min, double max,
                                           double defaultValue, int decimals)
    : FloatParameter(index, name, label, min, max, defaultValue, decimals) {}

double LinearFloatParameter::toNormalized(double value) const {
    // With min 20 and max 120, the value 70 gives 50 / 100 = 0.5.
    return clampNormalized((value - min()) / (max() - min()));
}

double LinearFloatParameter::fromNormalized(double normalized) const {
    double v = min() + (max() - min()) * normalized;
    return v < min() ? min() : v > max() ? max() : v;
}

LogFloatParameter::LogFloatParameter(int index, const char* name, const char* label, double min, double max,
                                     double defaultValue, int decimals)
    : FloatParameter(index, name, label, min, max, defaultValue, decimals) {
    fatalUnless(min > 0 && min < max, "LogFloatParameter needs 0 < min < max");
}

double LogFloatParameter::toNormalized(double value) const {
    if (!(value > min())) return 0.0; // also keeps the logarithm away from zero and negatives
    // The result is ln(value / min) / ln(max / min): with min 20 and max 20000, 632.46 gives
    // ln(31.62) / ln(1000), about 0.5.
    long double ratio = (long double)value / min();
    long double range = (long double)max() / min();
    return clampNormalized(double(logl(ratio) / logl(range)));
}

double LogFloatParameter::fromNormalized(double normalized) const {
    constexpr long double kLog2E = 1.4426950408889634073599246810018921L;
    long double range = (long double)max() / min();
    // kLog2E turns the natural logarithm into a base-2 exponent, so this is min * (max /
    // min)^normalized: with 20 and 20000, 0.5 gives 20 * sqrt(1000), about 632.46.
    return double(min() * exp2l(logl(range) * normalized * kLog2E));
}

namespace {
// Decibels times kDbToLn is the natural logarithm of the amplitude, so its exp is 10^(dB / 20);
// kLnToDb turns a natural logarithm back into decibels.
constexpr double kDbToLn = 0.11512925464970228; // ln(10) / 20
constexpr double kLnToDb = 8.685889638065037;   // 20 / ln(10)
} // namespace

GainParameter::GainParameter(int index, const char* name, double maxDb, double defaultDb, double shape, int decimals)
    : FloatParameter(index, name, "dB", -std::numeric_limits<double>::infinity(), maxDb, defaultDb, decimals),
      shape_(shape) {}

double GainParameter::toNormalized(double value) const {
    // This is the amplitude relative to maxDb, raised to 1 / shape: with maxDb 6 and shape 2, -6
    // dB gives sqrt(10^(-12 / 20)), about 0.50, and minus infinity gives 0.
    return clampNormalized(std::pow(std::exp(value * kDbToLn) / std::exp(max() * kDbToLn), 1.0 / shape_));
}

double GainParameter::fromNormalized(double normalized) const {
    // This inverts toNormalized: normalised 0.5 gives 6 + 20 * log10(0.25), about -6.04 dB, and 0
    // gives log(0), minus infinity, which is the parameter's minimum.
    return std::log(std::exp(max() * kDbToLn) * std::pow(normalized, shape_)) * kLnToDb;
}

PowFloatParameter::PowFloatParameter(int index, const char* name, const char* label, double min, double max,
                                     double defaultValue, double shape, int decimals)
    : FloatParameter(index, name, label, min, max, defaultValue, decimals), shape_(shape) {}

double PowFloatParameter::toNormalized(double value) const {
    // Clamping before the power keeps a negative base away from pow. With min 0, max 100 and shape
    // 2, the value 25 gives sqrt(0.25) = 0.5.
    return std::pow(clampNormalized((value - min()) / (max() - min())), 1.0 / shape_);
}

double PowFloatParameter::fromNormalized(double normalized) const {
    // This inverts toNormalized: normalised 0.5 gives 0 + 100 * 0.25 = 25, and the result is
    // clamped to [min, max].
    double v = min() + (max() - min()) * std::pow(normalized, shape_);
    return v < min() ? min() : v > max() ? max() : v;
}

} // namespace mivra
