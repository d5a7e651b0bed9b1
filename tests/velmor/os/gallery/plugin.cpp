// The console's gallery plug-in library: lib/ConsoleGalleryPlug.so.

#include "mivra/au/pluginclient.h"
#include "tests/velmor/os/gallery/consolegallery.h"

namespace mivra {

Client* createPluginClient() { return createClient<velmor::testutil::ConsoleGalleryClient>(); }

} // namespace mivra
