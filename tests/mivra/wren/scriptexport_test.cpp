// Registration of script-visible widget classes: the registry built from the editor's exported
// fields, its Bloom mask, the property lists with their bases, and the accessors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mivra/wren/scriptexport.h"
#include "tests/mivra/wren/support/stubwidgets.h"

namespace mivra {
namespace {

using namespace testutil::stubs;

// The last check tells FNV-1 from FNV-1a on the same input, so a hash that applies the exclusive
// or first fails here.
TEST(Fnv1Hash, MultipliesBeforeTheExclusiveOr) {
    EXPECT_EQ(fnv1Hash64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1Hash64("a"), 0xaf63bd4c8601b7beull);
    EXPECT_NE(fnv1Hash64("a"), 0xaf63dc4c8601ec8cull); // FNV-1a's value of "a"
}

// registerStubEditorFields registers the stub editor's 21 classes. Each one is checked for its
// script name, which is the last dotted part of its full name, for its full name and property
// count, and for indices that run from 0 to n-1 in list order.
TEST(ScriptExportRegistry, TheEditorsFieldsGiveTheTwentyOneClassesInOrder) {
    struct Row {
        const char* scriptName;
        const char* fullName;
        size_t properties;
    };
    const Row expected[] = {
        {"UIWindowResizer", "mivra.flatwidgets.windowresizer.UIWindowResizer", 5},
        {"UIKnob", "mivra.pbrwidgets.knob.UIKnob", 30},
        {"UICondKnob", "velmor.gui.condknob.UICondKnob", 38},
        {"CorvaneKnob", "gui.CorvaneKnob", 37},
        {"UIImageKnob", "mivra.pbrwidgets.imageknob.UIImageKnob", 37},
        {"UIRawSlider", "velmor.gui.rawslider.UIRawSlider", 19},
        {"UIGlobalHint", "velmor.gui.globalhint.UIGlobalHint", 11},
        {"UIOnOffSwitch", "mivra.pbrwidgets.onoffswitch.UIOnOffSwitch", 15},
        {"UICondSwitch", "velmor.gui.condswitch.UICondSwitch", 18},
        {"UIRevSelector", "revselector.UIRevSelector", 2},
        {"UIPushRadio", "velmor.gui.pushradio.UIPushRadio", 7},
        {"UIClickableValue", "velmor.gui.clickablevalue.UIClickableValue", 6},
        {"UIEQView", "eqview.UIEQView", 18},
        {"UIXYController", "velmor.gui.xycontroller.UIXYController", 10},
        {"UIRawLayer", "velmor.gui.rawlayer.UIRawLayer", 2},
        {"UIPingPongPictoControl", "pingpongcontrol.UIPingPongPictoControl", 5},
        {"UITapTempo", "taptempo.UITapTempo", 7},
        {"UILogo", "mivra.pbrwidgets.logo.UILogo", 4},
        {"UIVelmorConsole", "velmor.os.console.UIVelmorConsole", 1},
        {"UIVelmorConsoleHint", "velmor.os.console.UIVelmorConsoleHint", 4},
        {"UIBirdMouth", "revselector.UIBirdMouth", 0},
    };
    ScriptExportRegistry registry;
    registerStubEditorFields(registry);
    ASSERT_EQ(registry.size(), std::size(expected));
    size_t total = 0;
    uint64_t mask = 0;
    for (size_t i = 0; i < std::size(expected); ++i) {
        const ScriptExportClass& c = registry[i];
        SCOPED_TRACE(expected[i].scriptName);
        EXPECT_STREQ(c.wrenClassNameZ(), expected[i].scriptName);
        EXPECT_EQ(c.fullClassName(), expected[i].fullName);
        EXPECT_EQ(c.properties().size(), expected[i].properties);
        for (size_t p = 0; p < c.properties().size(); ++p) EXPECT_EQ(c.properties()[p].index, int32_t(p));
        total += c.properties().size();
        // The Bloom mask is expected to be the OR of every full name's hash.
        mask |= fnv1Hash64(expected[i].fullName);
    }
    // 276 is the sum of the table's property counts.
    EXPECT_EQ(total, 276u);
    EXPECT_EQ(registry.bloomMask(), mask);
    // Index 3 is CorvaneKnob, and its concrete type info must be that class's own.
    EXPECT_EQ(registry[3].concreteClassInfo(), typeid(CorvaneKnob));
}

TEST(ScriptExportRegistry, RegisteringAgainChangesNothing) {
    ScriptExportRegistry registry;
    registerStubEditorFields(registry);
    const uint64_t mask = registry.bloomMask();
    // Copies the class pointers so the test can check that the second registration neither adds,
    // reorders nor moves any class.
    std::vector<const ScriptExportClass*> before(registry.classes().begin(), registry.classes().end());
    registerStubEditorFields(registry);
    registry.registerClass<UIKnob>();
    EXPECT_EQ(registry.bloomMask(), mask);
    EXPECT_EQ(std::vector<const ScriptExportClass*>(registry.classes().begin(), registry.classes().end()), before);
}

TEST(ScriptExportRegistry, ANewClassWhoseBitsAreAllInTheMaskIsStillAdded) {
    ScriptExportRegistry registry;
    registry.registerClass<UIKnob>();
    // Sets every bit of UILogo's hash in the mask, so the mask alone would say the class may
    // already be there. The registry must still add it, and a second call must find it and add
    // nothing.
    registry.addToBloomMaskForTests(fnv1Hash64(UILogo::ScriptExports::fullName));
    ASSERT_TRUE((registry.bloomMask() & fnv1Hash64("mivra.pbrwidgets.logo.UILogo")) ==
                fnv1Hash64("mivra.pbrwidgets.logo.UILogo"));
    registry.registerClass<UILogo>();
    ASSERT_EQ(registry.size(), 2u);
    EXPECT_STREQ(registry[1].wrenClassNameZ(), "UILogo");
    registry.registerClass<UILogo>();
    EXPECT_EQ(registry.size(), 2u);
}

// Collects the property names in list order, so that orders can be compared.
std::vector<std::string> names(const ScriptExportClass& c) {
    std::vector<std::string> out;
    for (const ScriptPropertyDesc& p : c.properties()) out.emplace_back(p.name);
    return out;
}

TEST(ScriptExportRegistry, OwnPropertiesComeFirstThenEachBasesWithoutRepeatedNames) {
    ScriptExportRegistry registry;
    registry.registerClass<UIKnob>();
    registry.registerClass<UICondKnob>();
    registry.registerClass<UIImageKnob>();
    // CorvaneKnob is registered after its bases, and the checks below read entries by index in
    // registration order.
    registry.registerClass<CorvaneKnob>();
    const std::vector<std::string> knob = names(registry[0]);
    const std::vector<std::string> cond = names(registry[1]);
    const std::vector<std::string> image = names(registry[2]);

    // The conditional knob: its 8, then the knob's 30 in the knob's order.
    EXPECT_EQ(cond[0], "legacy");
    EXPECT_EQ(std::vector<std::string>(cond.begin() + 8, cond.end()), knob);

    // The picture knob: its 10 (its own emission trio among them), then the knob's 27 others.
    std::vector<std::string> knobWithoutEmission;
    // The filter keeps the knob's order, which the tail of the picture knob's list must match
    // exactly.
    for (const std::string& n : knob)
        if (n != "emissive" && n != "emissiveHovered" && n != "emissiveDragged") knobWithoutEmission.push_back(n);
    EXPECT_EQ(image[3], "emissive");
    EXPECT_EQ(std::vector<std::string>(image.begin() + 10, image.end()), knobWithoutEmission);

    // The editor's knob adds nothing and lists the picture knob's properties in its order.
    EXPECT_EQ(names(registry[3]), image);

    // Its "emissive" is the picture knob's field, not the knob's of the same name.
    CorvaneKnob widget(nullptr, 0);
    // The index is 3 because the picture knob's own properties come first and emissive is the
    // fourth of them. The kind check ties the accessor to the uint8 member.
    const ScriptPropertyDesc& emissive = registry[3].properties()[3];
    EXPECT_EQ(emissive.kind, ScriptPropertyKind::uint8);
    EXPECT_EQ(emissive.field(&widget), &widget.UIImageKnob::emissive);
    EXPECT_NE(emissive.field(&widget), &widget.UIKnob::emissive);
}

TEST(ScriptExportRegistry, AClassWithoutPropertiesIsRegistered) {
    ScriptExportRegistry registry;
    // A class with no properties still gets an entry, with an empty list.
    registry.registerClass<UIBirdMouth>();
    ASSERT_EQ(registry.size(), 1u);
    EXPECT_TRUE(registry[0].properties().empty());
}

// A widget whose UIElement part is not at the start of the object.
struct Listener {
    virtual ~Listener() = default;
    double listened = 0;
};

// Listener comes first, so the UIElement base does not start at the widget's address. Accessors
// that are given a UIElement* must adjust back to the MixedWidget before they reach a field.
class MixedWidget : public Listener, public UIElement {
public:
    MixedWidget() : UIElement(nullptr, 0) {}
    struct ScriptExports {
        using Class = MixedWidget;
        using Base = UIElement;
        static constexpr std::string_view fullName = "nodots";
        static void declare(ScriptPropertyList<MixedWidget>& list) {
            list.add<&MixedWidget::level>("level");
            list.add<&MixedWidget::tint>("tint");
        }
    };
    float level = 0;
    RGBA tint;
};

class DerivedMixedWidget : public MixedWidget {};

TEST(ScriptExportClass, AccessorsStartFromTheUIElementPart) {
    ScriptExportRegistry registry;
    registry.registerClass<MixedWidget>();
    const ScriptExportClass& c = registry[0];
    EXPECT_STREQ(c.wrenClassNameZ(), "nodots"); // no '.': the whole name
    MixedWidget widget;
    UIElement* element = &widget;
    // Guards the test's premise: if the two addresses matched, an accessor that skipped the
    // adjustment would still pass.
    ASSERT_NE(static_cast<void*>(element), static_cast<void*>(&widget));
    EXPECT_EQ(c.properties()[0].kind, ScriptPropertyKind::float32);
    EXPECT_EQ(c.properties()[0].field(element), &widget.level);
    EXPECT_EQ(c.properties()[1].kind, ScriptPropertyKind::rgba);
    EXPECT_EQ(c.properties()[1].field(element), &widget.tint);
}

TEST(ScriptExportClass, DescribesItsClassAndItsSubclassesOnly) {
    ScriptExportRegistry registry;
    registry.registerClass<MixedWidget>();
    MixedWidget exact;
    DerivedMixedWidget derived;
    UIKnob other(nullptr, 0);
    // describes accepts the registered class and its subclasses and rejects an unrelated UIElement
    // subclass.
    EXPECT_TRUE(registry[0].describes(exact));
    EXPECT_TRUE(registry[0].describes(derived));
    EXPECT_FALSE(registry[0].describes(other));
}

} // namespace
} // namespace mivra
