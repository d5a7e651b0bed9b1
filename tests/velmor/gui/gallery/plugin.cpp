// The toolkit gallery's plug-in library: lib/ToolkitGalleryPlug.so, which `corvane-host --plugin`
// loads as a DAW would.

#include "mivra/au/pluginclient.h"
#include "tests/velmor/gui/gallery/gallery.h"

namespace mivra {

Client* createPluginClient() { return createClient<velmor::gallery::GalleryClient>(); }

} // namespace mivra
