// The plug-in library hosts load: the Audio Unit adapter around the plug-in's own client, which
// makes the editor of the editor library.

#include "mivra/au/pluginclient.h"
#include "plugin/corvaneclient.h"

namespace mivra {

Client* createPluginClient() {
    return plugin::createCorvaneClient(plugin::createCorvaneEditor);
}

} // namespace mivra
