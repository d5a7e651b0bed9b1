#pragma once
// The resampler's table of filter kernels: fifteen slots chosen by number. Slot 0 is "the
// default" (Catmull-Rom when an axis is enlarged, Mitchell when it is reduced); slots 1 to 5 and
// 14 are the standard filters every resizing library offers; 6 to 9 are Lanczos windows; 10 to 13
// are the Magic Kernel family, of which the editor uses 11 (a blend of Magic Kernel Sharp 2013
// with Magic Kernel 2013, for 8-bit pictures) and 13 (Magic Kernel Sharp 2021, for 16-bit data).
//
// A kernel takes the distance x from the output pixel's centre, in source pixels when an axis is
// enlarged and in output pixels when it is reduced, and the scale at which it is used (only the
// box needs it). Its support is the radius beyond which it is 0, at scale 1. The resampler
// normalises the weights of every output pixel to sum 1; the kernels do not.

namespace mivra {

using ResizeKernelFunction = float (*)(float x, float scale, void* userData);
using ResizeSupportFunction = float (*)(float scale, void* userData);

enum class ResizeFilter : int {
    defaultFilter = 0,
    box = 1,
    triangle = 2,
    cubicBSpline = 3,
    catmullRom = 4,
    mitchell = 5,
    lanczos2 = 6,
    lanczos2_5 = 7,
    lanczos3 = 8,
    lanczos4 = 9,
    mk2013 = 10,
    mks2013HalfSharp = 11,
    mks2013 = 12,
    mks2021 = 13,
    pointSample = 14,
};
inline constexpr int kResizeFilterCount = 15;

struct ResizeFilterInfo {
    ResizeKernelFunction kernel;   // null for the default slot
    ResizeSupportFunction support; // null for the default slot
};

// The table, indexed by filter number.
extern const ResizeFilterInfo kResizeFilters[kResizeFilterCount];

// The four kernels of the Magic Kernel family (x only; scale and userData are ignored).
float stbir__filter_mk2013(float x, float scale, void* userData);
float stbir__filter_mks2013(float x, float scale, void* userData);
float stbir__filter_mks2013_hs(float x, float scale, void* userData);
float stbir__filter_mks2021(float x, float scale, void* userData);

// The standard kernels.
float resizeKernelTrapezoid(float x, float scale, void* userData);
float resizeKernelTriangle(float x, float scale, void* userData);
float resizeKernelCubicBSpline(float x, float scale, void* userData);
float resizeKernelCatmullRom(float x, float scale, void* userData);
float resizeKernelMitchell(float x, float scale, void* userData);
float resizeKernelPoint(float x, float scale, void* userData);

} // namespace mivra
