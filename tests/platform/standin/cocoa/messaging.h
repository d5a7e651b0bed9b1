// Messages sent from the tests as the editor's code sends them: selectors by name, and the send
// that the return type chooses (objc_msgSend or its structure-returning form).
#pragma once

#include "platform/standin/cocoa.h"

namespace cocoatest {

inline SEL sel(const char* name) {
    return sel_registerName(name);
}

template <typename R = void, typename Receiver, typename... Args>
R send(Receiver receiver, const char* selector, Args... args) {
    return platform::sendThrough<R>(objc_msgSend, objc_msgSend_stret, receiver, sel(selector), args...);
}

} // namespace cocoatest
