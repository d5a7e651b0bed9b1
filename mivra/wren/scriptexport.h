#pragma once
// Widget classes visible to scripts: how a class declares its exported fields, the description
// of one exported class (`ScriptExportClass`), and the registry of a scripting bridge, in which a
// class's position is the class index that the generated script classes pass to the accessors.
//
// A widget class declares its exports in a nested record named `ScriptExports`:
//
//     class UIKnob : public UIElement {
//     public:
//         struct ScriptExports {
//             using Class = UIKnob;     // the declaring class itself
//             using Base = UIElement;   // the nearest exported base, or UIElement
//             static constexpr std::string_view fullName = "mivra.pbrwidgets.knob.UIKnob";
//             static void declare(ScriptPropertyList<UIKnob>& list) {
//                 list.add<&UIKnob::knobRadius>("knobRadius");   // kind from the field's type
//                 list.add<&UIKnob::knobDiffuse>("knobDiffuse");
//             }
//         };
//         ...
//     private:
//         float knobRadius = 0.75f;
//         RGBA knobDiffuse{233, 235, 236, 0};
//     };
//
// The full name is the dotted name scripts and the registry know the class by (a `typeid` name
// is mangled); the script class is named after its last part. `declare` lists the class's own
// fields in order; the registry appends those of `Base`, of its base and so on, leaving out a
// name already listed, so a subclass may shadow a base's property. A nested record is inherited
// by name, so `Class` tells a class's own declaration from its base's: a class without its own
// cannot be registered. The fields may be private (the nested record is a member); they must be
// of the ten exported types (bool, int8_t ... uint32_t, float, double, RGBA), in a class derived
// from `UIElement` without virtual inheritance.
//
// Registration deduplicates by name with a Bloom mask of 64-bit FNV-1 hashes, so that the
// common case, a class registered again, costs a hash and a short comparison.

#include <span>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "mivra/core/nogc.h"
#include "mivra/core/vec.h"
#include "mivra/gui/element.h"
#include "mivra/wren/scriptproperty.h"

namespace mivra {

// 64-bit FNV-1 (multiply, then exclusive-or) of the bytes.
uint64_t fnv1Hash64(std::string_view bytes);

// The description of one exported widget class: its names, run-time identity and properties.
class ScriptExportClass {
public:
    ScriptExportClass(const ScriptExportClass&) = delete;
    ScriptExportClass& operator=(const ScriptExportClass&) = delete;
    virtual ~ScriptExportClass();

    // The dotted full name, "mivra.flatwidgets.windowresizer.UIWindowResizer".
    virtual std::string_view fullClassName() const = 0;
    virtual const std::type_info& concreteClassInfo() const = 0;
    virtual std::span<const ScriptPropertyDesc> properties() const;
    // The part of the full name after its last '.', zero-terminated ("UIWindowResizer").
    virtual const char* wrenClassNameZ() const;
    // Appends `desc` with its index set to its position.
    virtual void addProperty(ScriptPropertyDesc desc);
    // Whether the element is of the described class or of a class derived from it: only then do
    // the descriptions' accessors apply to it.
    virtual bool describes(const UIElement& element) const = 0;

protected:
    explicit ScriptExportClass(std::string_view fullName);

private:
    char* wrenClassName_; // owned
    Vec<ScriptPropertyDesc> properties_;
};

// The list a class's `declare` fills: its own fields, in order.
template <typename T>
class ScriptPropertyList {
public:
    explicit ScriptPropertyList(ScriptExportClass& target) : target_(target) {}

    // Exports field `member` (a member pointer of T or of a base of T) under `name`, a static text.
    template <auto member>
    void add(std::string_view name) {
        using Pointer = decltype(member);
        static_assert(std::is_member_object_pointer_v<Pointer>, "a script property is a data member");
        using Field = typename MemberOf<Pointer>::Field;
        static_assert(std::is_base_of_v<typename MemberOf<Pointer>::Owner, T>, "a field of the class or its bases");
        for (const ScriptPropertyDesc& existing : target_.properties())
            if (existing.name == name) return; // a subclass's property of that name was listed first
        target_.addProperty(ScriptPropertyDesc{ScriptKindOf<Field>::kind, &scriptFieldOf<T, member>, 0, name});
    }

private:
    template <typename P>
    struct MemberOf;
    template <typename M, typename C>
    struct MemberOf<M C::*> {
        using Field = M;
        using Owner = C;
    };

    ScriptExportClass& target_;
};

// Whether T declares script exports of its own.
template <typename T>
concept DeclaresScriptExports = requires { typename T::ScriptExports::Class; } &&
                                std::is_same_v<typename T::ScriptExports::Class, T>;

// Appends the exported properties of T, then those of its exported bases, to `target` (what
// registration does for the class being registered, and for each base on the way up).
template <typename T>
void appendScriptProperties(ScriptExportClass& target) {
    static_assert(DeclaresScriptExports<T>, "the class declares no ScriptExports of its own");
    using Base = typename T::ScriptExports::Base;
    static_assert(std::is_base_of_v<UIElement, T> && std::is_base_of_v<Base, T>,
                  "an exported class derives from its Base and from UIElement");
    ScriptPropertyList<T> list(target);
    T::ScriptExports::declare(list);
    if constexpr (!std::is_same_v<Base, UIElement>) {
        static_assert(DeclaresScriptExports<Base>, "Base must be an exported class, or UIElement");
        appendScriptProperties<Base>(target);
    }
}

// The description of exported class T.
template <typename T>
class ScriptExportClassOf final : public ScriptExportClass {
public:
    ScriptExportClassOf() : ScriptExportClass(T::ScriptExports::fullName) {}

    std::string_view fullClassName() const override { return T::ScriptExports::fullName; }
    const std::type_info& concreteClassInfo() const override { return typeid(T); }
    bool describes(const UIElement& element) const override {
        return typeid(element) == typeid(T) || dynamic_cast<const T*>(&element) != nullptr;
    }
};

// The registered classes in registration order, and the Bloom mask of their names' hashes.
class ScriptExportRegistry {
public:
    ScriptExportRegistry() = default;
    ScriptExportRegistry(const ScriptExportRegistry&) = delete;
    ScriptExportRegistry& operator=(const ScriptExportRegistry&) = delete;
    // Destroys every description.
    ~ScriptExportRegistry();

    // Registers T, once: a class of a name already registered is skipped.
    template <typename T>
    void registerClass() {
        static_assert(DeclaresScriptExports<T>, "the class declares no ScriptExports of its own");
        const std::string_view name = T::ScriptExports::fullName;
        const uint64_t hash = fnv1Hash64(name);
        if (isRegistered(name, hash)) return;
        bloomMask_ |= hash;
        ScriptExportClass* exported = mallocNew<ScriptExportClassOf<T>>();
        appendScriptProperties<T>(*exported);
        classes_.pushBack(exported);
    }

    uint64_t bloomMask() const { return bloomMask_; }
    size_t size() const { return classes_.length(); }
    const ScriptExportClass& operator[](size_t classIndex) const { return *classes_[classIndex]; }
    std::span<ScriptExportClass* const> classes() const { return {classes_.data(), classes_.length()}; }

    // Whether a class of that name (with that hash) is registered; compares names only when
    // every bit of the hash is in the mask.
    bool isRegistered(std::string_view fullName, uint64_t hash) const;

    // For tests: ORs bits into the mask, as other names' hashes would.
    void addToBloomMaskForTests(uint64_t bits) { bloomMask_ |= bits; }

private:
    uint64_t bloomMask_ = 0;
    Vec<ScriptExportClass*> classes_;
};

} // namespace mivra
