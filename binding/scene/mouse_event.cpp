// The Lua classes MouseState and MouseEvent: the mouse records scripts receive. An event's state
// and last_state read as views into the event, which keep the event's box alive.
#include "binding/runtime/class_declaration.h"
#include "binding/scene/script_types.h"

namespace vx::binding {
namespace {

using core::MouseEvent;
using core::MouseState;

using MouseStateClass = Class<MouseState,
                              Constructor<>,
                              Attribute<"buttons", &MouseState::buttons>,
                              Attribute<"x", &MouseState::x>,
                              Attribute<"y", &MouseState::y>,
                              Attribute<"wheel", &MouseState::wheel>>;

using MouseEventClass = Class<MouseEvent,
                              Constructor<>,
                              Attribute<"type", &MouseEvent::type>,
                              Attribute<"state", &MouseEvent::state>,
                              Attribute<"last_state", &MouseEvent::last_state>>;

} // namespace

ClassRecord *const mouse_record_classes[2] = {&MouseStateClass::record, &MouseEventClass::record};

} // namespace vx::binding
