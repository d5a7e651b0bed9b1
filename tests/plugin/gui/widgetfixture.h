#pragma once
// The editor's widgets without a window: the plug-in's client for its parameters, a host that
// records every edit gesture, and the stand-in editor root of the GUI core's tests, whose
// context the widgets live in.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "mivra/client/client.h"
#include "mivra/client/params.h"
#include "plugin/corvaneclient.h"
#include "plugin/gui/eqview.h"
#include "plugin/gui/pingpongcontrol.h"
#include "plugin/gui/revselector.h"
#include "plugin/gui/taptempo.h"
#include "plugin/parameters.h"
#include "tests/mivra/gui/guifixture.h"

namespace plugin::testutil {

// What the host hears, one line per call: "begin 19", "automate 19", "end 19". The automated
// values are kept beside the lines.
class RecordingHost : public mivra::IHostCommand {
public:
    std::vector<std::string> lines;
    std::vector<float> values;

    void beginParamEdit(int index) override { lines.push_back("begin " + std::to_string(index)); }
    void paramAutomate(int index, float normalized) override {
        lines.push_back("automate " + std::to_string(index));
        values.push_back(normalized);
    }
    void endParamEdit(int index) override { lines.push_back("end " + std::to_string(index)); }
    bool requestResize(int, int) override { return false; }
    bool notifyResized() override { return false; }
    mivra::DAW getDAW() override { return mivra::DAW::unknown; }
    mivra::PluginFormat getPluginFormat() override { return mivra::PluginFormat::audioUnit; }
    void clear() {
        lines.clear();
        values.clear();
    }
};

// Owns the client; declared before the root so that the widgets go before the parameters they
// listen to.
struct OwnedClient {
    mivra::Client* client = createCorvaneClient();
    ~OwnedClient() { mivra::destroyClient(client); }
};

// Within 2 of each channel: pixels beside a path's edge get a coverage a step or two short of full.
inline ::testing::AssertionResult nearColour(mivra::RGBA got, mivra::RGBA want) {
    auto close = [](int a, int b) { return a - b <= 2 && b - a <= 2; };
    if (close(got.r, want.r) && close(got.g, want.g) && close(got.b, want.b) && close(got.a, want.a))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                         << ", " << int(got.a) << "), want (" << int(want.r) << ", "
                                         << int(want.g) << ", " << int(want.b) << ", " << int(want.a) << ")";
}

// A raw or diffuse layer of its own for drawing probes, cleared to transparent black.
struct Layer {
    Layer(int w, int h) : pixels(size_t(w) * size_t(h)), ref{w, h, ptrdiff_t(w) * 4, pixels.data()} {}
    std::vector<mivra::RGBA> pixels;
    mivra::ImageRef<mivra::RGBA> ref;
    mivra::RGBA at(int x, int y) const { return ref.pixel(x, y); }
};

struct EditorBench {
    EditorBench() { client->setHostCommand(&host); }

    mivra::FloatParameter* floatParam(int index) { return dynamic_cast<mivra::FloatParameter*>(client->param(index)); }
    mivra::BoolParameter* boolParam(int index) { return dynamic_cast<mivra::BoolParameter*>(client->param(index)); }
    mivra::IntegerParameter* intParam(int index) {
        return dynamic_cast<mivra::IntegerParameter*>(client->param(index));
    }

    // Attaches `widget` to the root at `position`.
    template <class W>
    W* add(W* widget, mivra::box2i position) {
        root.root->attachChild(widget);
        widget->setPosition(position);
        return widget;
    }

    // The editor's own widgets on the parameters the editor binds them to, attached at `position`.
    UIEQView* addEQView(mivra::box2i position) {
        return add(mivra::mallocNew<UIEQView>(&root.context, boolParam(param::spectrum), floatParam(param::eqLow),
                                              floatParam(param::eqMid), floatParam(param::eqHigh),
                                              floatParam(param::eqCross1), floatParam(param::eqCross2)),
                   position);
    }
    UITapTempo* addTapTempo(mivra::box2i position) {
        return add(mivra::mallocNew<UITapTempo>(&root.context, floatParam(param::time), boolParam(param::delay)),
                   position);
    }
    UIRevSelector* addSelector(mivra::box2i position) {
        return add(mivra::mallocNew<UIRevSelector>(&root.context, intParam(param::engine), boolParam(param::enabled)),
                   position);
    }
    UIBirdMouth* addMouth(mivra::box2i position) {
        return add(mivra::mallocNew<UIBirdMouth>(&root.context, boolParam(param::robot)), position);
    }
    UIPingPongPictoControl* addPictogram(mivra::box2i position) {
        return add(mivra::mallocNew<UIPingPongPictoControl>(&root.context, boolParam(param::pingPong),
                                                            boolParam(param::delay)),
                   position);
    }

    // Dirty rectangles of the raw layer since the last call.
    mivra::Vec<mivra::box2i> pullRaw() {
        mivra::Vec<mivra::box2i> raw;
        root.pullDirty(nullptr, &raw);
        return raw;
    }

    RecordingHost host;
    OwnedClient owned;
    mivra::Client* client = owned.client;
    mivra::testutil::FakeRoot root;
};

// The hover notices that reach the parameters it listens to, as "hover 26" and "unhover 26".
// Made after the bench and gone before it, as a widget would be.
class HoverLog : public mivra::IParameterListener {
public:
    explicit HoverLog(std::vector<mivra::Parameter*> params) : params_(std::move(params)) {
        for (mivra::Parameter* p : params_) p->addListener(this);
    }
    ~HoverLog() override {
        for (mivra::Parameter* p : params_) p->removeListener(this);
    }
    HoverLog(const HoverLog&) = delete;
    HoverLog& operator=(const HoverLog&) = delete;

    std::vector<std::string> lines;

    void onParameterChanged(mivra::Parameter*) override {}
    void onBeginParameterEdit(mivra::Parameter*) override {}
    void onEndParameterEdit(mivra::Parameter*) override {}
    void onBeginParameterHover(mivra::Parameter* p) override { lines.push_back("hover " + std::to_string(p->index())); }
    void onEndParameterHover(mivra::Parameter* p) override { lines.push_back("unhover " + std::to_string(p->index())); }

private:
    std::vector<mivra::Parameter*> params_;
};

} // namespace plugin::testutil
