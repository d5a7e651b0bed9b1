#pragma once
// The editor's pictures under the names programs, tests and benchmarks use; declared once, with
// what each file is, in plugin/gui/editorart.h. Link `corvane_editor_pictures`.

#include "plugin/gui/editorart.h"

namespace plugin {

using art::backgroundDepth;
using art::backgroundDiffuse;
using art::backgroundMaterial;
using art::knobPictureA;
using art::knobPictureB;
using art::logoPicture;
using art::rawLayerPicture;
using art::skybox;

} // namespace plugin
