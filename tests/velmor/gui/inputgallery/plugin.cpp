// The input widgets' gallery as a plug-in library: lib/InputGalleryPlug.so, which
// `corvane-host --plugin` loads as a DAW would.

#include "mivra/au/pluginclient.h"
#include "tests/velmor/gui/inputgallery/inputgallery.h"

namespace mivra {

Client* createPluginClient() { return createClient<velmor::testutil::InputGalleryClient>(); }

} // namespace mivra
