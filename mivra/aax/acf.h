#pragma once
// `CACFUnknown`: the reference-counted base of every object this plug-in hands to an AAX host.
//
// An object has two unknowns. The outer one (QueryInterface, AddRef, Release of the object and of
// each of its interfaces) delegates to the object that aggregates it, when the host created it as
// part of another; otherwise to the inner one. The inner, non-delegating unknown (answered for
// `IID_IACFUnknown`) runs the object's own counting: `InternalQueryInterface`, `InternalAddRef`,
// `InternalRelease`. When the count drops to zero the object runs `FinalRelease` and then
// `ReclaimMemory`, which destroys it.
//
// The class table has exactly the nine slots below, and no virtual destructor: a host knows the
// object only through its interface tables. `createACFObject` records how to destroy the most
// derived object, so subclasses need no destructor slot either.

#include <atomic>
#include <cstdint>
#include <utility>

#include "mivra/aax/interfaces.h"
#include "mivra/core/nogc.h"

namespace mivra {

class CACFUnknown {
public:
    CACFUnknown(const CACFUnknown&) = delete;
    CACFUnknown& operator=(const CACFUnknown&) = delete;

    // Runs once after construction; a non-zero result makes creation fail.
    virtual AAX_Result InitializeInstance();
    // Runs when the last reference goes, while the object is still whole.
    virtual void FinalRelease();
    // Destroys the object and frees its memory.
    virtual void ReclaimMemory();
    virtual AAX_Result InternalQueryInterface(const acfIID& iid, void** out);
    virtual uint32_t InternalAddRef();
    virtual uint32_t InternalRelease();
    virtual AAX_Result QueryInterface(const acfIID& iid, void** out);
    virtual uint32_t AddRef();
    virtual uint32_t Release();

    uint32_t referenceCount() const { return refCount_.load(); }

protected:
    // `outer` is the aggregating object's unknown, or null.
    explicit CACFUnknown(IACFUnknown* outer);
    ~CACFUnknown() = default;

private:
    template <typename T, typename... Args>
    friend T* createACFObject(IACFUnknown* outer, Args&&... args);

    class InnerUnknown final : public IACFUnknown {
    public:
        explicit InnerUnknown(CACFUnknown& owner) : owner_(owner) {}
        AAX_Result QueryInterface(const acfIID& iid, void** out) override;
        uint32_t AddRef() override;
        uint32_t Release() override;

    private:
        CACFUnknown& owner_;
    };

    InnerUnknown inner_{*this};
    IACFUnknown* outer_;
    std::atomic<uint32_t> refCount_{0};
    void (*destroy_)(CACFUnknown*) = nullptr;
};

// Creates an object with no references yet (the caller's first query adds one). Null when its
// InitializeInstance fails.
template <typename T, typename... Args>
T* createACFObject(IACFUnknown* outer, Args&&... args) {
    T* object = mallocNew<T>(outer, std::forward<Args>(args)...);
    CACFUnknown* base = object;
    base->destroy_ = [](CACFUnknown* o) { destroyFree(static_cast<T*>(o)); };
    if (base->InitializeInstance() != kAAXSuccess) {
        destroyFree(object);
        return nullptr;
    }
    return object;
}

// Queries `unknown` for an interface; null when it is null or does not implement the interface.
template <typename Interface>
Interface* acfQuery(IACFUnknown* unknown, const acfIID& iid) {
    void* out = nullptr;
    if (unknown == nullptr || unknown->QueryInterface(iid, &out) != kAAXSuccess) return nullptr;
    return static_cast<Interface*>(out);
}

// Releases a reference and forgets it; null is ignored.
template <typename Interface>
void acfRelease(Interface*& reference) {
    if (reference != nullptr) reference->Release();
    reference = nullptr;
}

} // namespace mivra
