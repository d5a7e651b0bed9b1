#pragma once
// The editor's widgets as constants, from widgetlist.h: `WidgetId` names a row, `kWidgetRows`
// holds its columns, `kWidgetCount` counts them and `ids::field` is a widget's id. Header only, so that the art tools and the
// tests read the same rows without linking the editor.

#include <cstddef>
#include <iterator>

#include "plugin/parameters.h"

namespace plugin {

// The bind or section column of a widget that has none.
inline constexpr int noParam = -1;

enum class Placed { script, compiled };

enum class WidgetId : int {
#define CORVANE_WIDGET(field, ...) field,
#include "plugin/gui/widgetlist.h"
};

struct WidgetRow {
    const char* field;
    const char* id; // nullptr: scripts cannot reach it
    int bind; // a `param::` index or noParam
    int section; // a `param::` index or noParam
    float value;
    int zOrder;
    Placed placed;
};

inline constexpr WidgetRow kWidgetRows[] = {
#define CORVANE_WIDGET(field, cls, bind, section, value, id, z, placed)                                                \
    {#field, id, bind, section, value, z, Placed::placed},
#include "plugin/gui/widgetlist.h"
};

inline constexpr int kWidgetCount = int(std::size(kWidgetRows));

// Each widget's id by its field name, for code that finds a widget by id.
namespace ids {
#define CORVANE_WIDGET(field, cls, bind, section, value, id, z, placed) inline constexpr const char* field = id;
#include "plugin/gui/widgetlist.h"
} // namespace ids

constexpr const WidgetRow& widgetRow(WidgetId w) { return kWidgetRows[size_t(w)]; }
constexpr const char* widgetId(WidgetId w) { return widgetRow(w).id; }

} // namespace plugin
