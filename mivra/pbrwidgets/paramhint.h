#pragma once
// `UIParamHint`: shows one parameter's value and unit while it is being edited. During an edit a
// panel rises from the element's bottom edge and fades in, then a lit display grows inside it
// with the text; `holdDuration` after the last tick that saw the edit open, the whole fades out.
//
// The parameter's listener operations (any thread) only set two atomic flags, editing and
// changed; the tick on the UI thread reads them, rebuilds the text while an edit is open, and
// advances the visibility. A change made while nobody edits neither shows the hint nor changes
// its text. Drawing (a pool worker) reads the text built by the tick, which never runs during
// the draw pass.

#include <atomic>
#include <cstdint>
#include <limits>
#include <string_view>

#include "mivra/client/params.h"
#include "mivra/graphics/font.h"
#include "mivra/graphics/pixels.h"
#include "mivra/gui/bufferedelement.h"

namespace mivra {

class UIParamHint : public UIBufferedElementPBR, public IParameterListener {
public:
    static constexpr size_t kTextCapacity = 256;
    static constexpr size_t kValueCapacity = 128;

    // The font is not owned and must outlive the hint.
    UIParamHint(UIContext* context, Parameter* param, Font* font);
    ~UIParamHint() override;

    // Fields, in declaration order.
    double fadeInDuration = 0.15;  // seconds from hidden to fully shown
    double fadeOutDuration = 0.3;  // seconds from fully shown to hidden
    double holdDuration = 0.85;    // seconds shown after the last edit
    float textSizePx = 9.5f;       // at full display size
    RGBA panelDiffuse{90, 90, 90, 0};
    RGBA textColorOff{90, 90, 90, 0};
    RGBA textColorOn{42, 42, 42, 0};
    RGBA displayDiffuseOff{90, 90, 90, 0};
    RGBA displayDiffuseOn{245, 245, 245, 30};
    RGBA displayMaterial{0, 255, 192, 255};
    RGBA backMaterial{155, 240, 69, 255};
    float backMaterialAlpha = 0.05f;
    uint16_t displayDepthOff = 0;
    uint16_t displayDepthOn = 50000;

    float visibility() const { return visibility_; }
    std::string_view shownText() const { return shown_; }

    // The value followed by one space and the unit, built in the text buffer: the value text is
    // at most 127 bytes and the whole is cut to fit the buffer (on a character boundary).
    virtual std::string_view paramString();

    void onAnimate(double dt, double time) override;
    void onDrawBufferedPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                           ImageRef<L8> diffuseOpacity, ImageRef<L8> depthOpacity, ImageRef<L8> materialOpacity) override;

    void onParameterChanged(Parameter*) override;
    void onBeginParameterEdit(Parameter*) override;
    void onEndParameterEdit(Parameter*) override;
    void onBeginParameterHover(Parameter*) override {}
    void onEndParameterHover(Parameter*) override {}

private:
    Parameter* param_; // not owned
    std::atomic<bool> editing_{false};
    std::atomic<bool> changed_{false};
    float visibility_ = 0;
    double timeSinceEdit_ = std::numeric_limits<double>::infinity();
    std::string_view shown_;
    Font* font_; // not owned
    char text_[kTextCapacity] = {};
};

} // namespace mivra
