#pragma once
// `SizeConstraints`: which sizes the editor window may take. A plain record of fixed layout
// (59 four-byte fields) copied by value; the editor builds one and the root keeps a copy to answer
// the host's and the widgets' size questions.
//
// Four kinds: a range of scales of the default size, a list of scales, a range of pixel sizes,
// and separate horizontal and vertical scale lists. All arithmetic is single precision, and a size
// from a scale adds 0.5 and truncates (0.75 x 575 = 431.25 gives 431, 1.5 x 575 = 862.5 gives 863).
// A kind outside the four is a broken precondition and stops.

#include <cstdint>
#include <initializer_list>

namespace mivra {

struct SizeConstraints {
    enum Kind : int32_t {
        scaleRange = 0,
        scaleList = 1,
        sizeRange = 2,
        separateScaleLists = 3,
    };
    static constexpr int kMaxScales = 24;

    int32_t kind = scaleList;
    int32_t defaultWidth = 0;
    int32_t defaultHeight = 0;
    int32_t xScaleCount = 0;      // kinds 1 and 3
    float xScales[kMaxScales] = {}; // the scale list of kind 1, the horizontal list of kind 3
    int32_t yScaleCount = 0;      // kind 3
    float yScales[kMaxScales] = {};
    float minScale = 0;           // kind 0
    float maxScale = 0;
    int32_t minWidth = 0;         // kind 2
    int32_t minHeight = 0;
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;

    static SizeConstraints makeScaleRange(int defaultWidth, int defaultHeight, float minScale, float maxScale);
    static SizeConstraints makeScaleList(int defaultWidth, int defaultHeight, std::initializer_list<float> scales);
    static SizeConstraints makeSizeRange(int defaultWidth, int defaultHeight, int minWidth, int minHeight, int maxWidth,
                                         int maxHeight);
    static SizeConstraints makeSeparateScaleLists(int defaultWidth, int defaultHeight,
                                                  std::initializer_list<float> xScales,
                                                  std::initializer_list<float> yScales);

    // Replaces the requested size by the nearest valid one.
    void getNearestValidSize(int* width, int* height) const;
    // Replaces the requested size by a valid size that fits inside it where the kind allows (a
    // scale range may exceed the request at its min scale; a list falls back to its first scale).
    void getMaxSmallerValidSize(int* width, int* height) const;

    // The answers every size question shares, one rule per kind:
    // resizable at all; along one axis; keeping the default aspect ratio.
    bool isResizable() const;
    bool isResizableHorizontally() const;
    bool isResizableVertically() const;
    bool isAspectRatioPreserved() const;
};
static_assert(sizeof(SizeConstraints) == 59 * 4, "59 four-byte fields");

// float -> int by truncation toward zero, saturating at the int range (NaN gives 0): sizes from
// absurd requests or scales stay defined.
int truncateToInt(float value);

} // namespace mivra
