/*
 * Fills in the pass-through behaviour the header declares: audio copied from inputs to outputs,
 * one default preset, fixed vendor and plug-in codes under the subclass's name, and mono or stereo
 * layouts.
 */
#include "tests/mivra/gui/testeditor/editortestclient.h"

#include <cstring>

#include "mivra/client/preset.h"

namespace mivra::testutil {

void EditorTestClient::processAudio(const float* const* inputs, float** outputs, int frames, TimeInfo info) {
    // Uses the counts reset() stored, and copies nothing when there are no inputs; outputs past
    // the last input copy input 0, so a 1-in, 2-out reset sends the mono input to both outputs.
    for (int c = 0; c < outputs_ && inputs_ > 0; ++c)
        std::memcpy(outputs[c], inputs[c < inputs_ ? c : 0], size_t(frames) * sizeof(float));
}

Vec<Preset*> EditorTestClient::buildPresets() {
    Vec<Preset*> presets;
    presets.pushBack(makeDefaultPreset());
    return presets;
}

PluginInfo EditorTestClient::buildPluginInfo() {
    PluginInfo info;
    info.vendorName = "Velmor Tests";
    info.vendorCode = FourCC("VlmT");
    info.pluginName = name_;
    info.pluginCode = FourCC("EdTs");
    info.versionMajor = 1;
    info.hasGUI = true;
    return info;
}

Vec<LegalIO> EditorTestClient::buildLegalIO() {
    Vec<LegalIO> ios;
    ios.pushBack({1, 1});
    ios.pushBack({2, 2});
    return ios;
}

} // namespace mivra::testutil
