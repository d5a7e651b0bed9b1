/*
 * The client's only variable part is its preset list: buildPresets makes one preset per name, in
 * the order given, so numberedPresets(11) yields presets 0 to 10 named "Preset 1" to "Preset 11".
 * Audio methods report zero or do nothing, leaving the preset bank and the reported name as what
 * the console reads. ClientPtr owns a client made with createClient and returns it through
 * destroyClient.
 */
#pragma once
// A plug-in for the console's tests: no parameters, a given list of preset names, a fixed name
// and version.

#include <memory>
#include <string>
#include <vector>

#include "mivra/client/client.h"
#include "mivra/client/preset.h"

namespace velmor::testutil {

class ConsoleClient : public mivra::Client {
public:
    explicit ConsoleClient(std::vector<std::string> presetNames, std::string_view name = "Corvane Shifter")
        : presetNames_(std::move(presetNames)), name_(name) {}

    // No editor of its own: the tests attach the console widget to a fake root instead.
    mivra::IGraphics* createGraphics() override { return nullptr; }
    void reset(double, int, int, int) override {}
    int latencySamples(double) override { return 0; }
    float tailSizeInSeconds() override { return 0.0f; }
    int maxFramesInProcess() const override { return 0; }
    void processAudio(const float* const*, float**, int, mivra::TimeInfo) override {}
    mivra::Vec<mivra::Parameter*> buildParameters() override { return {}; }
    mivra::Vec<mivra::Preset*> buildPresets() override {
        mivra::Vec<mivra::Preset*> presets;
        // Each name is passed as its data pointer and length.
        for (const std::string& name : presetNames_)
            presets.pushBack(mivra::mallocNew<mivra::Preset>(name.data(), name.size(), nullptr, 0, nullptr, 0));
        return presets;
    }
    mivra::PluginInfo buildPluginInfo() override {
        mivra::PluginInfo info;
        info.pluginName = name_;
        info.versionMajor = 1;
        info.versionMinor = 4;
        info.versionPatch = 12;
        info.hasGUI = true;
        return info;
    }
    mivra::Vec<mivra::LegalIO> buildLegalIO() override {
        mivra::Vec<mivra::LegalIO> io;
        io.pushBack({2, 2});
        return io;
    }

private:
    std::vector<std::string> presetNames_;
    std::string name_;
};

// Frees through destroyClient, the counterpart of the createClient calls that make these clients,
// rather than plain delete.
struct ClientDeleter {
    void operator()(mivra::Client* c) const { mivra::destroyClient(c); }
};
using ClientPtr = std::unique_ptr<ConsoleClient, ClientDeleter>;

// "Preset 1" .. "Preset n".
std::vector<std::string> numberedPresets(int n);

} // namespace velmor::testutil
