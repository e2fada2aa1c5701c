// The font area's classes in the "vx" namespace table.
#include "binding/font/font_types.h"
#include "binding/module_parts.h"

namespace vx::binding {
namespace {

ClassRecord *const classes[] = {&raster_font_class};

} // namespace

const NamespaceRecord font_part{.name = "vx", .classes = classes};

} // namespace vx::binding
