/*
 * Builds the script text of module "widgets" from the export registry. writeWidgetModule walks the
 * registry in order and writes one class per entry, with writeProperty writing the members of each
 * property. Writer appends all text into one character buffer, which
 * WrenSupport::widgetModuleSource rebuilds on every call.
 */
#include "mivra/wren/widgetsmodule.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "mivra/wren/wrensupport.h"

namespace mivra {

namespace {

class Writer {
public:
    explicit Writer(Vec<char>& out) : out_(out) {}

    Writer& operator<<(std::string_view text) {
        out_.append(text.data(), text.size());
        return *this;
    }
    // The 24-byte buffer holds any 64-bit size_t in decimal; only the n digits that snprintf
    // reports are appended, never its terminator.
    Writer& operator<<(size_t number) {
        char digits[24];
        const int n = std::snprintf(digits, sizeof digits, "%zu", number);
        out_.append(digits, size_t(n));
        return *this;
    }
    // Two spaces per indent step.
    Writer& indent(int steps) {
        for (int i = 0; i < steps; ++i) *this << "  ";
        return *this;
    }

private:
    Vec<char>& out_;
};

// The ten lines of one property: getter, setter, chaining setter. Colours go through the
// channel accessors.
void writeProperty(Writer& w, size_t c, size_t p, std::string_view name, bool colour) {
    w.indent(1) << name << "{\n";
    if (colour) {
        w.indent(2) << "return RGBA.new( ";
        // For class 2 and property 5 this writes e.getPropRGBA_(2,5,0),e.getPropRGBA_(2,5,1) and
        // so on up to channel 3, the first without a leading comma; channels 0..3 feed RGBA.new's
        // r, g, b, a in that order.
        for (size_t ch = 0; ch < 4; ++ch) w << (ch ? "," : "") << "e.getPropRGBA_(" << c << "," << p << "," << ch << ")";
        w << ")\n";
    } else {
        w.indent(2) << "return e.getProp_(" << c << "," << p << ")\n";
    }
    w.indent(1) << "}\n";
    const std::string_view argument = colour ? "c" : "x";
    const auto writeSet = [&] {
        if (colour)
            w.indent(2) << "e.setPropRGBA_(" << c << "," << p << ",c.r, c.g, c.b, c.a)\n";
        else
            w.indent(2) << "e.setProp_(" << c << "," << p << ",x)\n";
    };
    w.indent(1) << name << "=(" << argument << "){\n";
    writeSet();
    w.indent(1) << "}\n";
    w.indent(1) << name << "(" << argument << "){\n";
    writeSet();
    w.indent(2) << "return this\n";
    w.indent(1) << "}\n";
}

} // namespace

void writeWidgetModule(const ScriptExportRegistry& registry, Vec<char>& out) {
    out.clear();
    Writer w(out);
    w << "import \"ui\" for UIElement, RGBA\n";
    // The class index c written into the script is the registry position, while the property
    // number comes from property.index rather than the loop order.
    for (size_t c = 0; c < registry.size(); ++c) {
        const ScriptExportClass& exported = registry[c];
        w << "class " << std::string_view(exported.wrenClassNameZ()) << " is UIElement {\n";
        for (const ScriptPropertyDesc& property : exported.properties())
            writeProperty(w, c, size_t(property.index), property.name, property.kind == ScriptPropertyKind::rgba);
        w << "\n}\n\n";
    }
    out.pushBack(0);
}

const char* WrenSupport::widgetModuleSource() {
    writeWidgetModule(exports_, widgetsSource_);
    return widgetsSource_.data();
}

} // namespace mivra
