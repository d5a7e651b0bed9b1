#pragma once
// The editor as the host adapter sees it. The editor root implements it; the client owns the
// editor and hands it to the adapter.

#include <array>
#include <cstdint>

namespace mivra {

class IClient;

enum class GraphicsBackend : int32_t {
    autodetect = 0, // the AAX and FL Studio adapters let the editor choose
    cocoa = 2,      // what the Audio Unit adapter passes
};

class IGraphics {
public:
    virtual ~IGraphics() = default;

    // Creates the editor's window inside `parentInfo` (may be null) and returns the platform view.
    virtual void* openUI(void* parentInfo, void* controlInfo, IClient* client, GraphicsBackend backend) = 0;
    // Destroys the window; the editor object lives on.
    virtual void closeUI() = 0;

    virtual void getGUISize(int* width, int* height) = 0;
    virtual void getDesiredGUISize(int* width, int* height) = 0;
    virtual bool isResizeable() = 0;
    virtual bool isResizeableHorizontally() = 0;
    virtual bool isResizeableVertically() = 0;
    // Adjust the size in place: the largest valid size not above it, or the nearest valid size.
    virtual void getMaxSmallerValidSize(int* width, int* height) = 0;
    virtual void getNearestValidSize(int* width, int* height) = 0;
    // The host resized the window; returns whether the editor took the size.
    virtual bool nativeWindowResize(int width, int height) = 0;
    virtual bool isAspectRatioPreserved() = 0;
    // {width, height} of the preserved aspect ratio.
    virtual std::array<int, 2> getPreservedAspectRatio() = 0;
};

} // namespace mivra
