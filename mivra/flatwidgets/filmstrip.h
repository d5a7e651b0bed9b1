#pragma once
// What the picture widgets of the raw layer share: filmstrips, their frames resampled lazily to
// the element's size, and the straight-alpha blend of a picture over the raw map.
//
// A filmstrip is one straight-alpha RGBA picture of n frames of equal size stacked vertically
// (frame i in rows [i fh, (i + 1) fh), fh = height / n); frame 0 shows the normalised value 0 and
// frame n - 1 the value 1. The resampled strip is W wide and n H high. A frame is resampled the
// first time it is drawn after each size change and then reused, so a strip of many frames costs
// one resampling per frame actually shown, not n at every layout.

#include <cstdint>
#include <span>

#include "mivra/core/vec.h"
#include "mivra/graphics/image.h"
#include "mivra/gui/element.h"
#include "mivra/gui/imageresizer.h"

namespace mivra {

// How a picture is resampled to the element's size.
enum class PictureKind {
    straightAlphaSRGB, // colour with coverage: the switch's pictures, the slider's frames
    independentLinear, // four independent channels: the knob's frames
};

// Resamples `source` into `target` (rows copied when the sizes agree); false when the resampler
// refused the sizes, `target` then untouched.
bool resamplePicture(ImageResizer& resizer, PictureKind kind, ImageRef<RGBA> source, ImageRef<RGBA> target);

// round((n - 1) v) in single precision, halves away from zero, clamped to [0, n - 1]; NaN is 0.
int filmstripFrameIndex(int frameCount, double normalized);

// Each channel, alpha included, := (source a + destination (255 - a)) / 255, truncated.
void blendPictureRow(RGBA* destination, const RGBA* source, int width);

// Blends `picture` (element coordinates, its pixel (0, 0) on the element's) over the dirty
// rectangles of the raw map an element received in `onDrawRaw`.
void blendPictureOverRaw(const UIElement& element, ImageRef<RGBA> picture, ImageRef<RGBA> rawMap,
                         std::span<const box2i> dirtyRects);

// True inside the disc inscribed in the element's largest centred square (centre in floats over
// the square's pixel bounds, radius half its side).
bool insideInscribedDisc(int width, int height, int x, int y);

class FilmstripCache {
public:
    // `frameCount` below 1 is taken as 1. The source is not owned.
    FilmstripCache(OwnedImage<RGBA>* source, int frameCount, PictureKind kind);

    int frameCount() const { return frameCount_; }
    int sourceFrameHeight() const { return sourceFrameHeight_; }
    // Reallocates for W × H frames unless the strip already has that size; a new size marks every
    // frame not cached.
    void reflow(int width, int height);
    bool isCached(int frame) const { return cached_[size_t(frame)]; }
    // Resamples frame `frame` unless it is cached.
    void cacheImage(ImageResizer& resizer, int frame);
    // Frame `frame` of the resampled strip (cached or not).
    ImageRef<RGBA> frame(int frame) const;
    // How many frames were resampled since construction.
    int resampleCount() const { return resampleCount_; }

private:
    OwnedImage<RGBA>* source_; // not owned
    int frameCount_;
    int sourceFrameHeight_;
    PictureKind kind_;
    OwnedImage<RGBA> strip_;
    int frameWidth_ = -1, frameHeight_ = -1;
    Vec<bool> cached_;
    int resampleCount_ = 0;
};

} // namespace mivra
