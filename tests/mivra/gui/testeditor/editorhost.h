#pragma once
// The test editor opened in this process as a DAW opens it (the instance through the linked
// entry points, the view through the Cocoa-view property and the factory, embedded in a host
// window), with the editor object itself at hand for the checks.

#include <memory>
#include <string>

#include "mivra/au/client.h"
#include "mivra/au/entrypoints.h"
#include "tests/mivra/gui/testeditor/testeditor.h"
#include "tools/host/editorsession.h"
#include "tools/host/session.h"

namespace mivra::testutil {

struct EditorHost {
    EditorHost() : unit(std::make_unique<host::AudioUnitInstance>(
                       host::PluginEntryPoints{mivraAUComponentFactoryFunction, mivraAUEntryPoint},
                       host::EntryPath::audioComponent)),
                   session(std::make_unique<host::EditorSession>(*unit)) {}

    // Opens the editor at `scale`; false (the reason in `error`) when it does not open.
    bool open(double scale = 1.0) { return session->open(scale, error); }

    AUClient& adapter() {
        AUClient* adapter = nullptr;
        unit->get(kAdapterPointerProperty, kAudioUnitScope_Global, 0, adapter);
        return *adapter;
    }
    TestEditor& editor() { return editorAs<TestEditor>(); }
    // The editor of another test plug-in linked in place of the test editor's.
    template <typename Editor>
    Editor& editorAs() { return *static_cast<Editor*>(adapter().client().graphics()); }
    Client& client() { return adapter().client(); }

    // The host automates a parameter; false (the reason in `error`) when refused.
    bool set(const char* name, const char* value) { return host::setParameterText(*unit, name, value, error); }

    // The session goes first (the host's window), then the instance (and with it the editor).
    void closeAll() {
        session.reset();
        unit.reset();
    }

    std::unique_ptr<host::AudioUnitInstance> unit;
    std::unique_ptr<host::EditorSession> session;
    std::string error; // why the last open or set failed
};

} // namespace mivra::testutil
