/*
 * Describes the scripting types to the reflection registry under their full names and gives the
 * component factory a way to create the two script components. RegisterSceneScriptTypes runs the
 * three type steps in turn. RegisterSceneScriptSerializers then looks one of those types up by
 * name, so it needs the same registry after that call. RegisterSceneScriptComponents works on the
 * factory alone. No state is kept here: everything goes into the registry or factory passed in.
 */
#include "engine/scene_script/script_types.h"

#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registration.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene/nodes/component_factory.h"
#include "engine/scene_script/mouse_event.h"
#include "engine/scene_script/script.h"
#include "engine/scene_script/script_param_serializer.h"
#include "engine/scene_script/script_system.h"

namespace vx::core {

namespace {

// Path is read and written through the script's own getter and setter, whereas Parameters is bound
// straight to its member.
struct ScriptPathAccessor {
	string Get(const Script &script) const { return script.GetPath(); }
	void Set(Script &script, const string &path) const { script.SetPath(path); }
};

struct RunOnMasterVMAccessor {
	bool Get(const LogicScript &script) const { return script.GetRunOnMasterVM(); }
	void Set(LogicScript &script, const bool &on_master) const { script.SetRunOnMasterVM(on_master); }
};

// Each call returns a new heap object that nothing here deletes.
Component *MakeLogicScript() { return new LogicScript; }
Component *MakeRenderScript() { return new RenderScript; }

} // namespace

void RegisterSceneScriptTypes(TypeRegistry &registry) {
	RegisterScriptComponentTypes(registry);
	RegisterScriptSystemTypes(registry);
	RegisterMouseEventType(registry);
}

void RegisterSceneScriptSerializers(TypeRegistry &registry) {
	// The looked-up type is used at once, so RegisterScriptComponentTypes must already have
	// registered this exact name.
	registry.GetType("vx::core::ScriptParamList")->SetSerializer(new ScriptParamListSerializer);
}

void RegisterSceneScriptComponents(ComponentFactory &factory) {
	constexpr auto scene_and_node = ComponentCompatibility(SceneCompatibleComponent | NodeCompatibleComponent);
	factory.Register("vx::core::LogicScript", "LogicScript", MakeLogicScript, scene_and_node, true);
	factory.Register("vx::core::RenderScript", "RenderScript", MakeRenderScript, scene_and_node, true);
}

void RegisterScriptComponentTypes(TypeRegistry &registry) {
	RegisterType<ScriptParamList>(registry, "vx::core::ScriptParamList");
	// Script is reflected before the two classes that name it as their base.
	ReflectClass<Script>(registry, "vx::core::Script")
	    .Base<Component>("vx::core::Component")
	    .AccessorProperty<string>("Path", ScriptPathAccessor{}, string())
	    .Hint("file")
	    .Field("Parameters", &Script::parameters);
	ReflectClass<LogicScript>(registry, "vx::core::LogicScript")
	    .Base<Script>("vx::core::Script")
	    .AccessorProperty<bool>("RunOnMasterVM", RunOnMasterVMAccessor{}, true);
	ReflectClass<RenderScript>(registry, "vx::core::RenderScript").Base<Script>("vx::core::Script");
}

void RegisterScriptSystemTypes(TypeRegistry &registry) {
	ReflectClass<ScriptEngineEnv>(registry, "vx::core::ScriptEngineEnv").Base<shared_object>();
	ReflectClass<ScriptSystem>(registry, "vx::core::ScriptSystem").Base<SceneSystem>("vx::core::SceneSystem");
}

void RegisterMouseEventType(TypeRegistry &registry) { RegisterType<MouseEvent>(registry, "vx::core::MouseEvent"); }

} // namespace vx::core
