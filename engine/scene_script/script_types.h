#pragma once

namespace vx {
class TypeRegistry;
}

namespace vx::core {

// The reflected types of scene scripting, each a step of the scene's type registration.
// The parameter list (with its factory), then Script, LogicScript and RenderScript.
void RegisterScriptComponentTypes(TypeRegistry &registry);
// ScriptEngineEnv and ScriptSystem, among the systems.
void RegisterScriptSystemTypes(TypeRegistry &registry);
// MouseEvent, with its factory and no field, so that an event travels as a type value.
void RegisterMouseEventType(TypeRegistry &registry);

} // namespace vx::core
