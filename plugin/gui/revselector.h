#pragma once
// Module "revselector": the engine selector and the mouth picture.
//
// `UIRevSelector` shows "Engine" as one bar (0) or two (any other value) in the lit picture's
// diffuse layer, lit while hovered; each click toggles the engine (Alt: its default) as one edit
// gesture, after switching the plug-in on when it was off.
//
// `UIBirdMouth` is a beak on the raw layer that opens with the level of the audio engine's
// feedback records that carry the mouth flag. It is evaluated at most six times a second, closes
// when no record came for a second, and redraws only when its picture changes.

#include "mivra/canvas/canvas.h"
#include "mivra/client/params.h"
#include "mivra/gui/element.h"
#include "mivra/wren/scriptexport.h"
#include "plugin/gui/boundelement.h"

namespace plugin {

class UIRevSelector : public BoundElement {
public:
    struct ScriptExports {
        using Class = UIRevSelector;
        using Base = mivra::UIElement;
        static constexpr std::string_view fullName = "revselector.UIRevSelector";
        static void declare(mivra::ScriptPropertyList<UIRevSelector>& list);
    };

    UIRevSelector(mivra::UIContext* context, mivra::IntegerParameter* engine, mivra::BoolParameter* enabled);

    void onMouseEnter() override;
    void onMouseExit() override;
    mivra::Click onMouseClick(int x, int y, mivra::MouseButton button, bool isDoubleClick,
                              mivra::MouseState state) override;
    void onBeginDrag() override {}
    void onStopDrag() override;
    void onDrawPBR(mivra::ImageRef<mivra::RGBA> diffuseMap, mivra::ImageRef<mivra::L16> depthMap,
                   mivra::ImageRef<mivra::RGBA> materialMap, std::span<const mivra::box2i> dirtyRects) override;

    // Bar colour; the alpha channel is the diffuse layer's emission.
    mivra::RGBA diffuse{128, 128, 128, 0};
    mivra::RGBA diffuseHovered{128, 128, 128, 128};

private:
    mivra::IntegerParameter& paramEngine_;
    mivra::BoolParameter& paramEnabled_;
};

class UIBirdMouth : public mivra::UIElement, public mivra::IParameterListener {
public:
    // Scripts see the class, to place the mouth, but none of its fields.
    struct ScriptExports {
        using Class = UIBirdMouth;
        using Base = mivra::UIElement;
        static constexpr std::string_view fullName = "revselector.UIBirdMouth";
        static void declare(mivra::ScriptPropertyList<UIBirdMouth>&) {}
    };

    // Seconds between evaluations, and without records before the mouth closes.
    static constexpr double kEvaluationPeriod = 1.0 / 6;
    static constexpr double kRecordTimeout = 1.0;

    UIBirdMouth(mivra::UIContext* context, mivra::BoolParameter* robot);
    ~UIBirdMouth() override;

    // The level and mouth flag of a newer feedback record.
    void receiveFeedback(float level, bool flag);

    void onDrawRaw(mivra::ImageRef<mivra::RGBA> rawMap, std::span<const mivra::box2i> dirtyRects) override;
    void onAnimate(double dt, double time) override;

    void onParameterChanged(mivra::Parameter*) override;
    void onBeginParameterEdit(mivra::Parameter*) override {}
    void onEndParameterEdit(mivra::Parameter*) override {}
    void onBeginParameterHover(mivra::Parameter*) override {}
    void onEndParameterHover(mivra::Parameter*) override {}

    bool shownOpen() const { return shownOpen_; }
    float shownAmount() const { return shownAmount_; }
    // The level of the last record received.
    float receivedLevel() const { return level_; }

private:
    mivra::RGBA color_{186, 83, 102, 255};
    float offsetY_ = 0;        // of the whole shape, in heights
    float shiftFactor_ = 0.1f; // the shape sinks by 0.5 amount shiftFactor
    float tipOpenX_ = 0.01f;   // the tip's travel per unit of opening
    float tipOpenY_ = 0.3f;
    mivra::Canvas canvas_;
    mivra::BoolParameter& paramRobot_;
    bool shownOpen_ = false;
    float shownAmount_ = 0;
    float level_ = 0;
    bool flag_ = false;
    double updateTimer_ = 0;
    double timeSinceRecord_ = 0;
    // A history of one entry that each new state passes through.
    int historyIndex_ = 0;
    bool openHistory_ = false;
    float amountHistory_ = 0;
};

} // namespace plugin
