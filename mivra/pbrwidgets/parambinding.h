#pragma once
// The parameter binding every parameter-bound widget follows, and the pieces of it that widgets
// share.
//
// 1. A widget adds itself as a listener of each parameter it shows when it is built and removes
//    itself in its destructor.
// 2. `onParameterChanged` only marks the widget dirty (it runs on whatever thread changed the
//    parameter: a host thread, the editor thread); the edit and hover callbacks do nothing. The
//    widget reads the parameter again when it draws or animates.
// 3. The mouse entering the widget is `beginParamHover`, leaving it `endParamHover`.
// 4. A drag is one edit gesture: `beginParamEdit` when it starts, `endParamEdit` when it stops,
//    and every value in between through `setFromGUINormalized`.
// 5. A one-shot change by a click (a reset to the default, a toggle, a fixed value) is a gesture
//    of its own: `beginParamEdit`, the change, `endParamEdit`.
//
// Widgets hold the base `Parameter` and act on it by kind: only float, integer (enumerations
// included) and bool parameters exist for widgets. Binding a widget to a kind it does not take is
// a programming error, stopped at construction.

#include "mivra/client/params.h"

namespace mivra {

enum class ParamKind {
    boolean,  // BoolParameter
    integer,  // IntegerParameter, EnumParameter
    floating, // FloatParameter and its subclasses
    other,
};

ParamKind paramKindOf(Parameter* param);

// Stops with `who` in the message unless the parameter is of one of the two kinds.
void requireParamKind(Parameter* param, ParamKind a, ParamKind b, const char* who);

// Truncation toward zero that is defined for every double: saturated at the int range, NaN is 0.
int truncToInt(double value);

// `setFromGUINormalized` of a float or integer parameter (a bool is set when above 0.5).
void setParamFromGUINormalized(Parameter* param, double normalized);

// The parameter as a float parameter; any other kind stops with `who` in the message (for the
// drags that move a float parameter only).
FloatParameter* floatParamOrStop(Parameter* param, const char* who);

// `assignFromGUI` of a plain value: a float parameter takes it clamped to its range (not-a-number
// is ignored), an integer parameter its truncation clamped, a bool parameter true exactly when it
// is above 0. Opens no gesture.
void assignParamFromGUI(Parameter* param, double plainValue);

// `assignFromGUI` of the parameter's own default (an integer default clamped to the range).
void assignParamDefaultFromGUI(Parameter* param);

// A one-shot change as a gesture of its own: begin, the change, end.
template <typename Change>
void paramEditGesture(Parameter* param, Change&& change) {
    param->beginParamEdit();
    change();
    param->endParamEdit();
}

// The reset to the default (Alt-click, double click) as a gesture of its own.
void resetParamFromGUI(Parameter* param);

// The plain value read under the parameter's lock: a float parameter's value, an integer
// parameter's, a bool as 0 or 1.
double readPlainParamValue(Parameter* param);

// The listener side shared by bound widgets: edits and hovers are not followed; each widget
// says in its own `onParameterChanged` what a change dirties.
class ParameterListenerBase : public IParameterListener {
public:
    void onBeginParameterEdit(Parameter*) override {}
    void onEndParameterEdit(Parameter*) override {}
    void onBeginParameterHover(Parameter*) override {}
    void onEndParameterHover(Parameter*) override {}
};

} // namespace mivra
