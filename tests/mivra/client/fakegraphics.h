/*
 * An IGraphics whose destructor increments a counter owned by the test, so a test can see when the
 * client deletes its editor. Every other call gives fixed answers: a size of 576 by 414, no
 * resizing, resize requests refused, and openUI returns the editor itself. Nothing is drawn or
 * opened.
 */
#pragma once
// An editor for tests of what owns and drives one; it only records that it was destroyed.

#include <array>

#include "mivra/client/graphics.h"

namespace mivra::testutil {

class FakeGraphics : public IGraphics {
public:
    // The counter is not owned by the editor and must outlive it, since the destructor writes to
    // it.
    explicit FakeGraphics(int* destroyedCount) : destroyedCount_(destroyedCount) {}
    // A single increment per destruction lets a test check that the editor was destroyed exactly
    // once.
    ~FakeGraphics() override { ++*destroyedCount_; }
    void* openUI(void*, void*, IClient*, GraphicsBackend) override { return this; }
    void closeUI() override {}
    void getGUISize(int* w, int* h) override { *w = 576, *h = 414; }
    void getDesiredGUISize(int* w, int* h) override { *w = 576, *h = 414; }
    bool isResizeable() override { return false; }
    bool isResizeableHorizontally() override { return false; }
    bool isResizeableVertically() override { return false; }
    void getMaxSmallerValidSize(int*, int*) override {}
    void getNearestValidSize(int*, int*) override {}
    bool nativeWindowResize(int, int) override { return false; }
    bool isAspectRatioPreserved() override { return false; }
    std::array<int, 2> getPreservedAspectRatio() override { return {576, 414}; }

private:
    int* destroyedCount_;
};

} // namespace mivra::testutil
