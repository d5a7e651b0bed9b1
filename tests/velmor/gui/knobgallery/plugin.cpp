// The knobs' gallery as a plug-in library: lib/KnobGalleryPlug.so, which `corvane-host --plugin`
// loads as a DAW would.

#include "mivra/au/pluginclient.h"
#include "tests/velmor/gui/knobgallery/knobgallery.h"

namespace mivra {

Client* createPluginClient() { return createClient<velmor::testutil::KnobGalleryClient>(); }

} // namespace mivra
