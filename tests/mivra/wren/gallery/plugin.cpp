// The gallery's test plug-in libraries: lib/GalleryPlug.so, and with GALLERY_MOVING_ROOT
// lib/GalleryMovingRootPlug.so, whose layout script moves the root while it lays the editor out.

#include "mivra/au/pluginclient.h"
#include "tests/mivra/wren/gallery/galleryeditor.h"

namespace mivra {

Client* createPluginClient() {
    using testutil::gallery::GalleryClient;
#ifdef GALLERY_MOVING_ROOT
    return createClient<GalleryClient>(testutil::gallery::galleryMovingRootScript());
#else
    return createClient<GalleryClient>();
#endif
}

} // namespace mivra
