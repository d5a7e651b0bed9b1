// The test plug-in library with the framework's test editor: lib/TestEditorPlug.so, which
// `corvane-host --plugin` loads as a DAW would.

#include "mivra/au/pluginclient.h"
#include "tests/mivra/gui/testeditor/testeditor.h"

namespace mivra {

Client* createPluginClient() { return createClient<testutil::TestEditorClient>(); }

} // namespace mivra
