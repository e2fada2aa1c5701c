// The Lua classes ScriptParam and ScriptParamList: an exposed variable of a script, by name and type
// (its value stays with the script system), and the list type, which reaches scripts as tables.
#include "binding/runtime/class_declaration.h"
#include "binding/scene/script_types.h"

namespace vx::binding {
namespace {

using core::ScriptParam;

using ScriptParamClass =
    Class<ScriptParam, Method<"GetName", &ScriptParam::GetName>, Method<"GetType", &ScriptParam::GetType>>;

using ScriptParamListClass = Class<core::ScriptParamList, Constructor<>>;

} // namespace

ClassRecord *const script_param_classes[2] = {&ScriptParamClass::record, &ScriptParamListClass::record};

} // namespace vx::binding
