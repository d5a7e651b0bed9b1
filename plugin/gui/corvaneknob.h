#pragma once
// `CorvaneKnob`: the pitch knob. A picture knob that, while dragged with the right button held,
// stores whole semitones: "Pitch" spans -24 to +24 linearly, so one 48th of the normalised range
// is one semitone.

#include "mivra/pbrwidgets/imageknob.h"

namespace plugin {

class CorvaneKnob : public mivra::UIImageKnob {
public:
    using UIImageKnob::UIImageKnob;

    double roundParamValue(double normalized, mivra::MouseState state) override;

    // No properties of its own; scripts see those of the picture knob.
    struct ScriptExports {
        using Class = CorvaneKnob;
        using Base = mivra::UIImageKnob;
        static constexpr std::string_view fullName = "gui.CorvaneKnob";
        static void declare(mivra::ScriptPropertyList<CorvaneKnob>&) {}
    };
};

// The drag value rounded to the nearest 48th (computed as the knob does: truncation of v x 48 +
// 0.5, then a single-precision division), clamped to 0..1; not-a-number gives 0.
double roundToSemitone(double normalized);

} // namespace plugin
