#pragma once
// Automatable values of a plug-in.
//
// Every parameter has a normalised view (a double in [0, 1]) for hosts, presets and the state
// chunk, a typed value for the processing, a text form, a recursive lock, an edit-gesture count and
// listeners. Writers (host automation, widgets, preset and state loading) serialise on the
// parameter's lock and store the value with an atomic exchange; the audio thread reads the typed
// value with one atomic load and never locks.
//
// Values from outside are sanitised where they enter: a non-finite normalised value is ignored, a
// normalised value is clamped to [0, 1] and a typed value to [min, max]. So whatever a host, a
// chunk or a script sends, `value()` always lies in range.
//
// Listeners run on the thread that made the change, after the value lock is released, under a
// second per-parameter lock that also guards the listener list: the editor adds and removes
// listeners on its own thread while host threads notify, and removing a listener waits for a
// notification in flight to finish, so a widget is never called after it has unregistered.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "mivra/core/sync.h"
#include "mivra/core/vec.h"

namespace mivra {

class Client;
class Parameter;

// How every host interface reads a normalised value as a switch: on from one half up.
inline bool isOnNormalized(double normalized) { return normalized >= 0.5; }

// [0, 1]; not-a-number gives 0, so that no mapping ever hands one on.
double clampNormalized(double normalized);

// Callbacks of a parameter, run on the thread that made the change or the gesture.
class IParameterListener {
public:
    virtual ~IParameterListener() = default;
    virtual void onParameterChanged(Parameter* parameter) = 0;
    virtual void onBeginParameterEdit(Parameter* parameter) = 0;
    virtual void onEndParameterEdit(Parameter* parameter) = 0;
    virtual void onBeginParameterHover(Parameter* parameter) = 0;
    virtual void onEndParameterHover(Parameter* parameter) = 0;
};

class Parameter {
public:
    // Texts of this many bytes or more are refused by the parsers.
    static constexpr size_t kMaxTextLength = 128;

    virtual ~Parameter();
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;

    // Listener list. Listeners are not owned and must remove themselves before they go.
    void addListener(IParameterListener* listener);
    void removeListener(IParameterListener* listener);

    const char* name() const { return name_; }
    const char* label() const { return label_; }
    int index() const { return index_; }
    bool isAutomatable() const { return isAutomatable_; }
    Parameter* nonAutomatable() {
        isAutomatable_ = false;
        return this;
    }

    Client* client() const { return client_; }
    void setClient(Client* client) { client_ = client; }

    // A value from the host (automation, preset, state). Ignored while an edit gesture is open or
    // when not finite; listeners are told, the host is not.
    void setFromHost(double normalized);
    double getForHost() { return getNormalized(); }
    void toDisplayN(char* buffer, size_t size) { toStringN(buffer, size); }

    // One edit gesture of a widget: the host hears begin, values, end.
    void beginParamEdit();
    void endParamEdit();
    bool isEditing() const { return editCount_.load() > 0; }

    void beginParamHover();
    void endParamHover();

    // The value lock (recursive). Widgets may hold it to read several fields coherently.
    void lock() { valueMutex_.lock(); }
    void unlock() { valueMutex_.unlock(); }

    virtual double getNormalized() = 0;
    virtual double getNormalizedDefault() = 0;
    // Text of a normalised value, cut to `size` bytes with the terminating zero.
    virtual void stringFromNormalizedValue(double normalized, char* buffer, size_t size) = 0;
    // Parses `length` bytes of text (no terminator needed). On failure returns false and leaves
    // `normalized` not-a-number.
    virtual bool normalizedValueFromString(const char* text, size_t length, double& normalized) = 0;
    virtual bool isDiscrete() const = 0;
    // The typed value that a host's normalised value stands for: 0 or 1 for a switch, the
    // integer (a choice's index), or the float value. Host interfaces that carry typed values
    // (FL Studio) encode it.
    virtual double typedFromNormalized(double normalized) const = 0;
    // Stores a normalised value, sanitised. Listeners are not told.
    virtual void setNormalized(double normalized) = 0;
    virtual void toStringN(char* buffer, size_t size) = 0;

protected:
    Parameter(int index, const char* name, const char* label);

    // The GUI write sequence shared by every `...FromGUI` operation: under the lock, `store` writes
    // the value and the normalised value is read back; then the host is told through
    // `paramAutomate` and the listeners run.
    template <typename Store>
    void commitFromGUI(Store&& store) {
        valueMutex_.lock();
        store();
        double normalized = getNormalized();
        valueMutex_.unlock();
        automateToHost(normalized);
        notifyChanged();
    }

    void notifyChanged();
    UncheckedMutex& valueMutex() { return valueMutex_; }

private:
    void automateToHost(double normalized);
    template <typename Call>
    void forEachListener(Call&& call);

    Client* client_ = nullptr;
    int index_;
    const char* name_;
    const char* label_;
    bool isAutomatable_ = true;
    Vec<IParameterListener*> listeners_;
    std::atomic<int32_t> editCount_{0};
    UncheckedMutex valueMutex_;
    UncheckedMutex listenersMutex_;
};

class BoolParameter : public Parameter {
public:
    BoolParameter(int index, const char* name, const char* label, bool defaultValue);

    // The typed value; a lock-free read for the audio thread and the editor.
    bool value() const { return value_.load(std::memory_order_relaxed); }
    bool defaultValue() const { return defaultValue_; }

    // Inverts the value and reports it to the host and the listeners.
    void toggleFromGUI();
    // Stores `value` and reports it to the host and the listeners; opens no gesture.
    void assignFromGUI(bool value);

    double getNormalized() override;
    double getNormalizedDefault() override;
    void stringFromNormalizedValue(double normalized, char* buffer, size_t size) override;
    bool normalizedValueFromString(const char* text, size_t length, double& normalized) override;
    bool isDiscrete() const override { return true; }
    double typedFromNormalized(double normalized) const override { return isOnNormalized(normalized) ? 1.0 : 0.0; }
    void setNormalized(double normalized) override;
    void toStringN(char* buffer, size_t size) override;

private:
    void store(bool value);

    std::atomic<bool> value_;
    bool defaultValue_;
};

class IntegerParameter : public Parameter {
public:
    // Needs min < max.
    IntegerParameter(int index, const char* name, const char* label, int min, int max, int defaultValue);

    int value() const { return value_.load(std::memory_order_relaxed); }
    int min() const { return min_; }
    int max() const { return max_; }
    int defaultValue() const { return defaultValue_; }
    int numValues() const { return max_ - min_ + 1; }

    // (v - min) / (max - min), clamped to [0, 1].
    double toNormalized(int value) const;
    // Maps [0, 1] onto [min, max], rounding halves away from zero, clamped.
    int fromNormalized(double normalized) const;

    void setFromGUINormalized(double normalized);
    // Stores `value` clamped to [min, max] and reports it; opens no gesture.
    void assignFromGUI(int value);

    double getNormalized() override;
    double getNormalizedDefault() override;
    void stringFromNormalizedValue(double normalized, char* buffer, size_t size) override;
    bool normalizedValueFromString(const char* text, size_t length, double& normalized) override;
    bool isDiscrete() const override { return true; }
    double typedFromNormalized(double normalized) const override { return fromNormalized(normalized); }
    void setNormalized(double normalized) override;
    void toStringN(char* buffer, size_t size) override;

protected:
    void store(int value);

private:
    std::atomic<int32_t> value_;
    int min_;
    int max_;
    int defaultValue_;
};

// A choice among named values; the typed value is the index of the chosen string.
class EnumParameter : public IntegerParameter {
public:
    // Copies the strings. The default is clamped into the list. Needs at least two strings.
    EnumParameter(int index, const char* name, const char* const* possibleValues, int count, int defaultValue);
    ~EnumParameter() override;

    int numPossibleValues() const { return int(possibleValues_.length()); }
    const char* possibleValue(int i) const { return possibleValues_[size_t(i)]; }

    void stringFromNormalizedValue(double normalized, char* buffer, size_t size) override;
    bool normalizedValueFromString(const char* text, size_t length, double& normalized) override;
    void toStringN(char* buffer, size_t size) override;

private:
    Vec<char*> possibleValues_;
};

// A continuous value. Subclasses supply the mapping between the typed and the normalised value;
// sanitising and clamping happen here, so a subclass cannot let an out-of-range value through.
class FloatParameter : public Parameter {
public:
    double value() const { return value_.load(std::memory_order_relaxed); }
    double min() const { return min_; }
    double max() const { return max_; }
    double defaultValue() const { return defaultValue_; }
    // The printf format of the text, "%2.<decimals>f".
    const char* format() const { return format_; }

    virtual double toNormalized(double value) const = 0;
    virtual double fromNormalized(double normalized) const = 0;

    void setFromGUINormalized(double normalized);
    // Stores `value` clamped to [min, max] (not-a-number is ignored) and reports it; opens no
    // gesture.
    void assignFromGUI(double value);

    double getNormalized() override;
    double getNormalizedDefault() override;
    void stringFromNormalizedValue(double normalized, char* buffer, size_t size) override;
    bool normalizedValueFromString(const char* text, size_t length, double& normalized) override;
    bool isDiscrete() const override { return false; }
    double typedFromNormalized(double normalized) const override {
        return fromNormalized(clampNormalized(normalized));
    }
    void setNormalized(double normalized) override;
    void toStringN(char* buffer, size_t size) override;

protected:
    // `decimals` from 0 to 9.
    FloatParameter(int index, const char* name, const char* label, double min, double max, double defaultValue,
                   int decimals);

private:
    // Clamps to [min, max] and stores; returns false (storing nothing) for not-a-number.
    bool store(double value);
    // `value` through `format_`.
    void format(double value, char* buffer, size_t size) const;

    std::atomic<double> value_;
    double min_;
    double max_;
    double defaultValue_;
    char format_[6] = "%2.2f";
};

// Even steps from min to max.
class LinearFloatParameter : public FloatParameter {
public:
    LinearFloatParameter(int index, const char* name, const char* label, double min, double max, double defaultValue,
                         int decimals = 2);
    double toNormalized(double value) const override;
    double fromNormalized(double normalized) const override;
};

// Even ratios from min to max (frequencies, times). Needs 0 < min < max. The mapping is computed in
// x87 extended precision so that stored normalised values land on the same typed values.
class LogFloatParameter : public FloatParameter {
public:
    LogFloatParameter(int index, const char* name, const char* label, double min, double max, double defaultValue,
                      int decimals = 2);
    double toNormalized(double value) const override;
    double fromNormalized(double normalized) const override;
};

// Decibels from minus infinity up to `maxDb`: normalised 0 is silence, 1 is `maxDb`; `shape`
// bends the curve (above 1 gives the low end more travel).
class GainParameter : public FloatParameter {
public:
    GainParameter(int index, const char* name, double maxDb, double defaultDb, double shape = 2.0,
                  int decimals = 2);
    double shape() const { return shape_; }
    double toNormalized(double value) const override;
    double fromNormalized(double normalized) const override;

private:
    double shape_;
};

// min + (max - min) * n^shape.
class PowFloatParameter : public FloatParameter {
public:
    PowFloatParameter(int index, const char* name, const char* label, double min, double max, double defaultValue,
                      double shape, int decimals = 2);
    double shape() const { return shape_; }
    double toNormalized(double value) const override;
    double fromNormalized(double normalized) const override;

private:
    double shape_;
};

} // namespace mivra
