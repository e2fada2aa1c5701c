// The foundation's classes in the "vx" namespace table.
#include "binding/foundation/foundation_types.h"
#include "binding/foundation/future_types.h"
#include "binding/foundation/signal_types.h"
#include "binding/module_parts.h"

namespace vx::binding {
namespace {

// A named entry takes the address of the record behind a reference, while an indexed entry copies
// a pointer out of another array. The indices are written out by hand: container_classes has 9
// elements, 0 to 8, so a tenth needs a new extent in foundation_types.h and containers.cpp and a
// line here.
ClassRecord *const classes[] = {&time_class,
                                &clock_class,
                                &int_bitflag_class,
                                &string_class,
                                &shared_object_class,
                                &task_system_class,
                                container_classes[0],
                                container_classes[1],
                                container_classes[2],
                                container_classes[3],
                                container_classes[4],
                                container_classes[5],
                                container_classes[6],
                                container_classes[7],
                                container_classes[8],
                                &string_signal_class,
                                value_future_classes[0],
                                value_future_classes[1],
                                value_future_classes[2],
                                value_future_classes[3],
                                value_future_classes[4],
                                value_future_classes[5],
                                value_future_classes[6],
                                plain_signal_classes[0],
                                plain_signal_classes[1],
                                plain_signal_classes[2]};

// A group missing from this list still compiles, but foundation_part does not carry its functions.
const NamespaceRecord *const function_groups[] = {
    &log_functions, &system_functions, &crash_functions, &task_functions, &shared_object_functions, &future_constants};

} // namespace

// Both arrays have static storage, so the record may refer to them for the whole run. Groups such
// as crash_functions bear the same name, "vx", as this record.
const NamespaceRecord foundation_part{.name = "vx", .classes = classes, .parts = function_groups};

} // namespace vx::binding
