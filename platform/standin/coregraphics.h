#pragma once
// The CoreGraphics stand-in as a host program sees it: the calls the plug-in binds, the
// offscreen bitmap contexts a host draws into and reads back, and live-object counts.
//
// Bitmap contexts and images take 8-bit components in 32-bit pixels (any alpha placement, either
// byte order) or 24-bit pixels without alpha. The current transform is a translation; drawing
// an image samples the nearest source pixel and blends premultiplied source over destination.
// Colour spaces are RGB and not converted between.

#include "platform/cocoa/coregraphicsapi.h"
#include "platform/standin/export.h"

PLATFORM_COREGRAPHICS_FUNCTIONS(STANDIN_DECLARE_FUNCTION)
PLATFORM_COREGRAPHICS_HOST_FUNCTIONS(STANDIN_DECLARE_FUNCTION)

// Data providers, images, contexts and colour spaces alive now.
STANDIN_EXPORT long StandinCGLiveObjectCount(void);
// Images drawn by CGContextDrawImage since the process started.
STANDIN_EXPORT long StandinCGImagesDrawn(void);
// Of those, the images drawn into a rectangle of another size than their own (scaled).
STANDIN_EXPORT long StandinCGImagesDrawnScaled(void);
