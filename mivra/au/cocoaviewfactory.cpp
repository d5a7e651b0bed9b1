// The view factory class and its three methods.
//
// A unit that does not answer with a live adapter of this library (an instance already closed,
// another library's unit) gets no view; so does a client that creates no editor, without a call
// through a null editor, and one whose editor could not get the memory to be made or opened; and
// two instances asking for the class at once on different threads register it once.

#include "mivra/au/cocoaviewfactory.h"

#include <mutex>

#include "mivra/au/client.h"
#include "mivra/core/fpcontrol.h"
#include "mivra/core/log.h"
#include "mivra/core/random.h"
#include "platform/carbon/audiounit.h"
#include "platform/cocoa/cocoa.h"

namespace mivra {
namespace {

using platform::msgSend;

char customClassName_[MivraCocoaViewFactory::kClassNameSize] = {};
Class clazz_ = nullptr;

constexpr char kProtocolName[] = "AUCocoaUIBase";
constexpr char kInterfaceVersionTypes[] = "I@:";
constexpr char kViewForAudioUnitTypes[] = "@@:^{ComponentInstanceRecord=[1q]}{CGSize=dd}";

id description(id self, SEL cmd) {
    static constexpr char16_t kText[] = u"Filter View";
    return platform::makeNSString(kText, sizeof kText / sizeof kText[0] - 1);
}

uint32_t interfaceVersion(id self, SEL cmd) {
    return 0;
}

// The size is not read: the editor opens at its own size.
id uiViewForAudioUnit(id self, SEL cmd, AudioUnit unit, CGSize size) {
    FPStateGuard fpState;
    AUClient* adapter = nullptr;
    UInt32 dataSize = sizeof adapter;
    OSStatus status = platform::AudioUnitGetProperty(unit, kAdapterPointerProperty, kAudioUnitScope_Global, 0,
                                                     &adapter, &dataSize);
    if (status != 0 || adapter == nullptr || !AUClient::isLive(adapter)) return nullptr;
    Client& client = adapter->client();
    if (!client.pluginInfo().hasGUI) return nullptr;

    // The window of an earlier request closes before a new one opens.
    if (adapter->uiOpened.load() && client.graphics() != nullptr) client.graphics()->closeUI();
    adapter->uiOpened.store(true);
    // Created and published once per instance. Out of memory making or opening it: no view, and
    // the plug-in goes on rendering without an editor; a later request tries again.
    void* view = client.openGraphics(nullptr, GraphicsBackend::cocoa);
    if (view == nullptr) debugLogf("Audio Unit view factory: no editor view");
    return static_cast<id>(view);
}

template <typename Function>
void addMethod(Class cls, const char* selector, Function function, const char* types) {
    platform::class_addMethod(cls, platform::sel_registerName(selector), reinterpret_cast<IMP>(function), types);
}

Protocol* cocoaUIProtocol() {
    Protocol* protocol = platform::objc_getProtocol(kProtocolName);
    if (protocol != nullptr) return protocol;
    protocol = platform::objc_allocateProtocol(kProtocolName);
    platform::protocol_addMethodDescription(protocol, platform::sel_registerName("interfaceVersion"),
                                            kInterfaceVersionTypes, YES, YES);
    platform::protocol_addMethodDescription(protocol, platform::sel_registerName("uiViewForAudioUnit:withSize:"),
                                            kViewForAudioUnitTypes, YES, YES);
    platform::objc_registerProtocol(protocol);
    return protocol;
}

void registerClass() {
    generateNullTerminatedRandomUUID(customClassName_, MivraCocoaViewFactory::kClassNamePrefix);
    Class cls = platform::objc_allocateClassPair(platform::objc_getClass("NSObject"), customClassName_, 0);
    addMethod(cls, "description", description, "@@:");
    addMethod(cls, "interfaceVersion", interfaceVersion, kInterfaceVersionTypes);
    addMethod(cls, "uiViewForAudioUnit:withSize:", uiViewForAudioUnit, kViewForAudioUnitTypes);
    platform::class_addIvar(cls, "this", 8, 3, "^v"); // read by nothing
    platform::class_addProtocol(cls, cocoaUIProtocol());
    platform::objc_registerClassPair(cls);
    clazz_ = cls;
}

std::once_flag registered;

} // namespace

void MivraCocoaViewFactory::registerSubclass() {
    std::call_once(registered, registerClass);
}

Class MivraCocoaViewFactory::clazz() {
    return clazz_;
}

const char* MivraCocoaViewFactory::customClassName() {
    return customClassName_;
}

} // namespace mivra
