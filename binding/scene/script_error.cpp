// The Lua class ScriptError: an error a scene script raised, with the component that ran it. The
// record holds the component weakly: once the component is gone, GetComponent answers nil.
#include "binding/runtime/class_declaration.h"
#include "binding/scene/script_types.h"

namespace vx::binding {
namespace {

using core::ScriptError;

string ErrorText(const ScriptError &error) { return error.error; }

using ScriptErrorClass = Class<ScriptError,
                               Constructor<>,
                               Method<"GetError", &ErrorText>,
                               Method<"GetComponent", &ScriptError::GetComponent>>;

} // namespace

ClassRecord &script_error_class = ScriptErrorClass::record;

} // namespace vx::binding
