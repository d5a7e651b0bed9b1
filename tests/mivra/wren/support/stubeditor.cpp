#include "tests/mivra/wren/support/stubeditor.h"

#include "mivra/core/nogc.h"

namespace mivra::testutil {

using namespace stubs;

namespace {

constexpr uint32_t R = UIElement::drawsRaw, P = UIElement::drawsPBR, A = UIElement::animated;

template <typename T>
T* add(UIElement* root, UIContext* context, const char* id, uint32_t flags, int zOrder = 0) {
    T* widget = mallocNew<T>(context, flags);
    if (id != nullptr) widget->setId(id);
    widget->setZOrder(zOrder);
    root->attachChild(widget);
    return widget;
}

// What the editor sets in its push-button rows before any script runs.
void configurePushRadio(UIPushRadio& radio) {
    radio.emissiveMouseOver = 80;
    radio.emissiveSelected = 185;
    radio.emissiveSelectedDisabled = 80;
    radio.depthOffset = -20000;
    radio.enableSectionOnUse = true;
}

} // namespace

const char* const kStubEditorIds[54] = {
    "_resizer",       "_switchEnabled",  "_switchEnabled2", "_switchOutput",  "_switchGame",     "_switchRate",
    "_switchTube",    "_switchRobot",    "_revSelector",    "_knobPitch",     "_knobFormant",    "_knobTransient",
    "_knobStereoLink", "_knobLRShift",   "_knobRotate",     "_knobDiffusion", "_sliderDryWet",   "_sliderOutGain",
    "_pushOverlap",   "_pushDetails",    "_globalHint",     "_eqView",        "_xyController",   "_switchDelay",
    "_switchDisplay", "_pingpongControl", "_link0",         "_link100",       "_formant0",       "_pitch0",
    "_pitch12",       "_pitchm12",       "_pitch24",        "_pitchm24",      "_pitch19",        "_pitchm19",
    "_pitch10",       "_pitchm10",       "_pitch7",         "_pitchm7",       "_pitch3",         "_pitchm3",
    "_pitch4",        "_pitchm4",        "_pitch5",         "_pitchm5",       "_pitch17",        "_pitchm17",
    "_tapTempo",      "_rawLayer",       "_birdMouth",      "_logo",          "_console",        "_consoleHint",
};

void StubEditor::Root::reflow() {
    ++reflows;
    if (onReflow) onReflow();
}

StubEditor::StubEditor()
    : constraints(SizeConstraints::makeScaleList(kDefaultWidth, kDefaultHeight, {1.0f, 1.25f})), context(this) {
    root = mallocNew<Root>(&context);
    const char* const* id = kStubEditorIds;
    add<UIWindowResizer>(root, &context, *id++, R | A);
    for (int i = 0; i < 3; ++i) add<UIOnOffSwitch>(root, &context, *id++, P | A);
    for (int i = 0; i < 4; ++i) add<UICondSwitch>(root, &context, *id++, P | A);
    add<UIRevSelector>(root, &context, *id++, P);
    add<CorvaneKnob>(root, &context, *id++, P | A);
    for (int i = 0; i < 3; ++i) add<UIImageKnob>(root, &context, *id++, P | A);
    add<UIKnob>(root, &context, *id++, P | A);
    for (int i = 0; i < 2; ++i) add<UICondKnob>(root, &context, *id++, P | A);
    for (int i = 0; i < 2; ++i) add<UIRawSlider>(root, &context, *id++, R | A);
    for (int i = 0; i < 2; ++i) configurePushRadio(*add<UIPushRadio>(root, &context, *id++, P | A));
    add<UIGlobalHint>(root, &context, *id++, R | A)->showHovered = true;
    add<UIEQView>(root, &context, *id++, R | A);
    add<UIXYController>(root, &context, *id++, R);
    for (int i = 0; i < 2; ++i) add<UIOnOffSwitch>(root, &context, *id++, P | A);
    add<UIPingPongPictoControl>(root, &context, *id++, R);
    for (int i = 0; i < 22; ++i) add<UIClickableValue>(root, &context, *id++, P);
    add<UITapTempo>(root, &context, *id++, R | A);
    add<UIRawLayer>(root, &context, *id++, R, 9);
    add<UIBirdMouth>(root, &context, *id++, R | A, 9);
    add<UILogo>(root, &context, *id++, P | A);
    add<UIVelmorConsole>(root, &context, *id++, R | A, 10)->predefinedPalette = 6;
    add<UIVelmorConsoleHint>(root, &context, *id++, R | A, 11);
    add<UIColorCorrection>(root, &context, nullptr, R, 12);
    fatalUnless(id == kStubEditorIds + 54 && root->children().length() == kWidgetCount, "StubEditor: widget count");
}

StubEditor::~StubEditor() { destroyFree(root); }

bool StubEditor::uiRequestResize(int width, int height) {
    size = vec2i(width, height);
    return true;
}

size_t StubEditor::pullDirty() {
    Vec<box2i> pbr, raw;
    context.dirtyListPBR.pullAllRectangles(pbr);
    context.dirtyListRaw.pullAllRectangles(raw);
    return pbr.length() + raw.length();
}

} // namespace mivra::testutil
