// The test plug-in library with the lit background gallery: lib/BackgroundGalleryPlug.so.

#include "mivra/au/pluginclient.h"
#include "tests/mivra/gui/backgroundgallery/gallery.h"

namespace mivra {

Client* createPluginClient() { return createClient<testutil::GalleryClient>(); }

} // namespace mivra
