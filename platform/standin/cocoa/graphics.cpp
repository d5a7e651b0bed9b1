// NSGraphicsContext and NSColorSpace: AppKit's wrappers of the CoreGraphics context that a
// view draws into and of the colour space of window bitmaps.

#include "platform/standin/cocoa/appkit.h"

namespace standin {
namespace {

Class graphicsContextClass_ = nullptr;
Class colorSpaceClass_ = nullptr;

struct GraphicsContextState : objc_object {
    CGContextRef context = nullptr; // retained
    ~GraphicsContextState() { CGContextRelease(context); }
};

struct ColorSpaceState : objc_object {
    CGColorSpaceRef space = nullptr; // lives as long as the process, like the object
};

id& currentContext() {
    thread_local id context = nullptr; // not retained: set only around a view's drawing
    return context;
}

id graphicsContextCurrent(Class, SEL) {
    return currentContext();
}

CGContextRef graphicsContextCGContext(id self, SEL) {
    return stateOf<GraphicsContextState>(self).context;
}

id colorSpaceSRGB(Class cls, SEL) {
    static id shared = [cls] {
        id space = allocateImmortal(cls);
        stateOf<ColorSpaceState>(space).space = CGColorSpaceCreateDeviceRGB();
        return space;
    }();
    return shared;
}

CGColorSpaceRef colorSpaceCGColorSpace(id self, SEL) {
    return stateOf<ColorSpaceState>(self).space;
}

} // namespace

id makeGraphicsContext(CGContextRef context) {
    id object = allocateInstance(graphicsContextClass_);
    stateOf<GraphicsContextState>(object).context = CGContextRetain(context);
    return object;
}

id exchangeCurrentGraphicsContext(id context) {
    id previous = currentContext();
    currentContext() = context;
    return previous;
}

CGColorSpaceRef sRGBColorSpace() {
    return colorSpaceCGColorSpace(colorSpaceSRGB(colorSpaceClass_, nullptr), nullptr);
}

void registerGraphicsClasses() {
    graphicsContextClass_ = defineClass<GraphicsContextState>("NSGraphicsContext", builtins().object);
    addClassMethod(graphicsContextClass_, "currentContext", graphicsContextCurrent, "@#:");
    addMethod(graphicsContextClass_, "CGContext", graphicsContextCGContext, "^{CGContext=}@:");
    addMethod(graphicsContextClass_, "graphicsPort", graphicsContextCGContext, "^v@:");

    colorSpaceClass_ = defineClass<ColorSpaceState>("NSColorSpace", builtins().object);
    addClassMethod(colorSpaceClass_, "sRGBColorSpace", colorSpaceSRGB, "@#:");
    addMethod(colorSpaceClass_, "CGColorSpace", colorSpaceCGColorSpace, "^{CGColorSpace=}@:");
}

} // namespace standin
