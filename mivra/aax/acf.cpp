/*
 * Runs the two unknowns of `CACFUnknown`. The public QueryInterface, AddRef and Release forward to
 * `outer_`, and `inner_` forwards to the Internal methods, which keep the atomic count.
 * Destruction goes through the destroy function stored by `createACFObject`.
 */
#include "mivra/aax/acf.h"

namespace mivra {

// With no aggregating object, the outer unknown is the object's own inner one, so the public calls
// reach its own count.
CACFUnknown::CACFUnknown(IACFUnknown* outer) : outer_(outer != nullptr ? outer : &inner_) {}

AAX_Result CACFUnknown::InitializeInstance() { return kAAXSuccess; }

void CACFUnknown::FinalRelease() {}

void CACFUnknown::ReclaimMemory() {
    // Stays null until `createACFObject` sets it, so an object made any other way is never freed
    // here.
    if (destroy_ != nullptr) destroy_(this);
}

AAX_Result CACFUnknown::InternalQueryInterface(const acfIID& iid, void** out) {
    // A null output gets kAAXNullObject, and an unknown interface gets kACFNoInterface with the
    // output cleared.
    if (out == nullptr) return kAAXNullObject;
    if (iid == IID_IACFUnknown) {
        // A successful query hands out a counted reference, so the count rises before the pointer
        // is returned.
        inner_.AddRef();
        *out = static_cast<IACFUnknown*>(&inner_);
        return kAAXSuccess;
    }
    *out = nullptr;
    return kACFNoInterface;
}

// fetch_add returns the count before the increment, so adding 1 reports the new count: from 0 it
// returns 1.
uint32_t CACFUnknown::InternalAddRef() { return refCount_.fetch_add(1) + 1; }

uint32_t CACFUnknown::InternalRelease() {
    // From 1, fetch_sub returns 1, so remaining is 0 and the object is destroyed.
    uint32_t remaining = refCount_.fetch_sub(1) - 1;
    if (remaining == 0) {
        FinalRelease();
        ReclaimMemory(); // the object is gone after this
    }
    // Uses the local copy, because the members are gone once `ReclaimMemory` has run.
    return remaining;
}

AAX_Result CACFUnknown::QueryInterface(const acfIID& iid, void** out) { return outer_->QueryInterface(iid, out); }

uint32_t CACFUnknown::AddRef() { return outer_->AddRef(); }

uint32_t CACFUnknown::Release() { return outer_->Release(); }

AAX_Result CACFUnknown::InnerUnknown::QueryInterface(const acfIID& iid, void** out) {
    return owner_.InternalQueryInterface(iid, out);
}

uint32_t CACFUnknown::InnerUnknown::AddRef() { return owner_.InternalAddRef(); }

uint32_t CACFUnknown::InnerUnknown::Release() { return owner_.InternalRelease(); }

} // namespace mivra
