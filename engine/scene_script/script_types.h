#pragma once

namespace vx {
class TypeRegistry;
}

namespace vx::core {

class ComponentFactory;

// The reflected types of scene scripting, registered by start-up after the scene's own: the three
// steps below.
void RegisterSceneScriptTypes(TypeRegistry &registry);
// The parameter list's document form, installed by start-up after the scene's serializers.
void RegisterSceneScriptSerializers(TypeRegistry &registry);
// LogicScript and RenderScript, registered by start-up after the scene's own component kinds.
void RegisterSceneScriptComponents(ComponentFactory &factory);

// The steps of the types' registration.
// The parameter list (with its factory), then Script, LogicScript and RenderScript.
void RegisterScriptComponentTypes(TypeRegistry &registry);
// ScriptEngineEnv and ScriptSystem, among the systems.
void RegisterScriptSystemTypes(TypeRegistry &registry);
// MouseEvent, with its factory and no field, so that an event travels as a type value.
void RegisterMouseEventType(TypeRegistry &registry);

} // namespace vx::core
