/*
 * Lets widgets act on a base Parameter by its kind. paramKindOf classifies the parameter with
 * dynamic casts. The setters, the default reset and the value reader switch on that kind and end
 * in fatalStop for any other kind. resetParamFromGUI wraps the default reset in an edit gesture;
 * the other setters open none.
 */
#include "mivra/pbrwidgets/parambinding.h"

#include <cmath>
#include <cstdio>

#include "mivra/core/fatal.h"

namespace mivra {

ParamKind paramKindOf(Parameter* param) {
    // The first matching cast wins, so the order of these checks decides the kind of a type that
    // derives from more than one of them.
    if (dynamic_cast<FloatParameter*>(param)) return ParamKind::floating;
    if (dynamic_cast<IntegerParameter*>(param)) return ParamKind::integer;
    if (dynamic_cast<BoolParameter*>(param)) return ParamKind::boolean;
    return ParamKind::other;
}

void requireParamKind(Parameter* param, ParamKind a, ParamKind b, const char* who) {
    // A null parameter counts as other, so it stops like a wrong kind; passing one kind as both a
    // and b requires exactly that kind.
    const ParamKind kind = param ? paramKindOf(param) : ParamKind::other;
    if (kind == a || kind == b) return;
    char message[160];
    std::snprintf(message, sizeof message, "%s: bound to a parameter of a kind it does not take", who);
    fatalStop(message);
}

int truncToInt(double value) {
    // NaN is the only value not equal to itself. Examples: 3.9 gives 3, -3.9 gives -3, and 1e10
    // gives INT32_MAX.
    if (!(value == value)) return 0;
    if (value <= -2147483648.0) return INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    return int(value);
}

void setParamFromGUINormalized(Parameter* param, double normalized) {
    switch (paramKindOf(param)) {
    case ParamKind::floating: static_cast<FloatParameter*>(param)->setFromGUINormalized(normalized); return;
    case ParamKind::integer: static_cast<IntegerParameter*>(param)->setFromGUINormalized(normalized); return;
    // A bool is true only for a normalized value above 0.5, so 0.5 itself gives false.
    case ParamKind::boolean: static_cast<BoolParameter*>(param)->assignFromGUI(normalized > 0.5); return;
    case ParamKind::other: break;
    }
    fatalStop("setParamFromGUINormalized: a parameter of another kind");
}

FloatParameter* floatParamOrStop(Parameter* param, const char* who) {
    requireParamKind(param, ParamKind::floating, ParamKind::floating, who);
    return static_cast<FloatParameter*>(param);
}

void assignParamFromGUI(Parameter* param, double plainValue) {
    switch (paramKindOf(param)) {
    case ParamKind::floating: static_cast<FloatParameter*>(param)->assignFromGUI(plainValue); return;
    // Integer values are truncated toward zero first: 2.7 assigns 2, and NaN assigns 0.
    case ParamKind::integer: static_cast<IntegerParameter*>(param)->assignFromGUI(truncToInt(plainValue)); return;
    case ParamKind::boolean: static_cast<BoolParameter*>(param)->assignFromGUI(plainValue > 0); return;
    case ParamKind::other: break;
    }
    fatalStop("assignParamFromGUI: a parameter of another kind");
}

void assignParamDefaultFromGUI(Parameter* param) {
    switch (paramKindOf(param)) {
    case ParamKind::floating: {
        auto* p = static_cast<FloatParameter*>(param);
        p->assignFromGUI(p->defaultValue());
        return;
    }
    case ParamKind::integer: {
        auto* p = static_cast<IntegerParameter*>(param);
        p->assignFromGUI(p->defaultValue());
        return;
    }
    case ParamKind::boolean: {
        auto* p = static_cast<BoolParameter*>(param);
        p->assignFromGUI(p->defaultValue());
        return;
    }
    case ParamKind::other: break;
    }
    fatalStop("assignParamDefaultFromGUI: a parameter of another kind");
}

void resetParamFromGUI(Parameter* param) {
    paramEditGesture(param, [param] { assignParamDefaultFromGUI(param); });
}

double readPlainParamValue(Parameter* param) {
    const ParamKind kind = paramKindOf(param);
    // The kind is checked before the lock is taken, so this stop happens without the lock held.
    if (kind == ParamKind::other) fatalStop("readPlainParamValue: a parameter of another kind");
    param->lock();
    double value = 0;
    if (kind == ParamKind::floating)
        value = static_cast<FloatParameter*>(param)->value();
    else if (kind == ParamKind::integer)
        value = static_cast<IntegerParameter*>(param)->value();
    else
        value = static_cast<BoolParameter*>(param)->value() ? 1 : 0;
    param->unlock();
    return value;
}

} // namespace mivra
