// One script entering and leaving its machine: its environment, exposed variables, chunk, stored
// values and Setup; its Delete; and the dofile every script environment offers.
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/io/filesystem.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_system_async.h"
#include "engine/renderer/renderer_async.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene_script/lua_system.h"
#include "engine/scene_script/script.h"

#include <lua.hpp>

#include <cstdio>

namespace vx::script {

namespace {

// The globals of the machine each environment gets a copy of, in order.
constexpr const char *kCopiedGlobals[] = {"vx",      "print",    "getmetatable", "setmetatable", "coroutine",
                                          "pairs",   "ipairs",   "table",        "io",           "os",
                                          "string",  "tostring", "bit32",        "math",         "debug",
                                          "package", "type",     "bit",          "assert",       "loadstring"};

// Script files are source text: precompiled chunks, which the machine would run unchecked, are
// refused as load errors.
constexpr const char *kTextOnly = "t";

string FileNotFound(const string &path) {
	char text[1024];
	std::snprintf(text, sizeof(text), "Script file '%s' not found", path.empty() ? "" : path.c_str());
	return string(text);
}

void WarnFailed(const string &path, const char *reason) {
	warn(format("Initialization of script '%1' failed (%2)").arg(path).arg(reason).c_str());
}

string ReadFile(const string &path) {
	io::Filesystem *filesystem = GetFilesystem();
	return filesystem && !path.empty() ? filesystem->FileToString(path) : string();
}

// A value of the registered type for the shared object.
TypeValue SharedValue(const char *type_name, shared_object *object) {
	return TypeValue(GetTypeRegistry().GetType(type_name), object);
}

// Loads the text as a chunk of that name: its handle, or an empty one with the error on the
// machine (logged, kept as its last error).
Object LoadChunk(LuaVM &vm, const string &text, const char *chunk_name) {
	lua_State *L = vm.GetState();
	if (luaL_loadbufferx(L, text.text(), text.size(), chunk_name, kTextOnly) != 0) {
		vm.ReportError();
		return Object();
	}
	return vm.PopObject();
}

// Makes the table the environment of the function.
bool SetEnvironment(LuaVM &vm, const Object &function, const Object &environment) {
	lua_State *L = vm.GetState();
	const int top = lua_gettop(L);
	const bool set = vm.PushObject(function) && vm.PushObject(environment) && lua_setfenv(L, -2) != 0;
	lua_settop(L, top);
	return set;
}

// Calls the environment's function of that name, when it has one, with the script as context.
void CallIfDefined(LuaVM &vm, const Object &environment, const char *name, core::Script *component) {
	const Object function = vm.Get(name, &environment);
	lua_State *L = vm.GetState();
	const int top = lua_gettop(L);
	const bool callable = vm.PushObject(function) && lua_isfunction(L, -1);
	lua_settop(L, top);
	if (callable)
		vm.Call(function, 0, nullptr, nullptr, component);
}

} // namespace

bool LuaSystem::InstantiateScript(LuaSystem &system, LuaVM &vm, core::Script *component, uint16_t placement) {
	if (!component)
		return false;
	vm.Lock();
	const string path = component->GetPath();
	auto fail = [&](const char *reason) {
		if (reason)
			WarnFailed(path, reason);
		component->ReplaceParameters(core::ScriptParamList());
		component->SetScriptState(core::Failed);
		component->SetInitialized(true);
		vm.Unlock();
		return false;
	};

	// 1. The source.
	const string source = ReadFile(path);
	if (source.empty()) {
		system.GetScriptErrorSignal().Emit(core::ScriptError(component, FileNotFound(path)));
		return fail("file not found");
	}
	// 2. What the script is attached to.
	TypeValue owner;
	if (core::Node *node = component->GetNode())
		owner = SharedValue("vx::core::Node", node);
	else if (core::Scene *scene = component->GetScene())
		owner = SharedValue("vx::core::Scene", scene);
	else
		return fail("no context available");
	if (!vm.GetState())
		return fail("no machine");

	// 3 to 8. The environment.
	const Object env = vm.CreateEnvironment();
	component->SetEnvironment(env);
	for (const char *name : kCopiedGlobals)
		vm.Set(name, vm.Get(name), &env);
	vm.Set("_G", env, &env);
	vm.SetValue("this", owner, &env);
	const int context = int(system.GetExecutionContext());
	vm.SetValue("current_execution_context", TypeValue(TypeOf<int>(), &context), &env);
	const bool logic = component->GetConcreteType() == GetTypeRegistry().FindType("vx::core::LogicScript");
	core::ScriptEngineEnv *engine = system.GetEngineEnv();
	if (logic) {
		vm.SetValue("engine", SharedValue("vx::core::ScriptEngineEnv", engine), &env);
		if ((placement & 0xFF) == PlacementLogic && (placement >> 8) == 0)
			vm.Set("_S", system.GetSharedTable(), &env);
	} else if (engine) {
		// Without an engine environment a render script has neither: both stay nil.
		if (gpu::RendererAsync *renderer = engine->GetRendererAsync())
			vm.SetValue("renderer", SharedValue("vx::gpu::Renderer", renderer->GetRenderer()), &env);
		if (render::RenderSystemAsync *render_system = engine->GetRenderSystemAsync())
			vm.SetValue("render_system", SharedValue("vx::render::RenderSystem", render_system->GetRenderSystem()),
			            &env);
	}
	{
		lua_State *L = vm.GetState();
		const int top = lua_gettop(L);
		if (vm.PushObject(env)) {
			lua_pushcfunction(L, &LuaSystem::DoFile);
			lua_setfield(L, -2, "dofile");
		}
		lua_settop(L, top);
	}

	// 9. The chunk.
	const Object chunk = LoadChunk(vm, source, path.c_str());
	if (!chunk.IsValid()) {
		system.OnMachineError(vm, vm.GetLastError(), component);
		return fail("load error");
	}
	// 10. The parameters follow the source: gone ones leave, known ones keep their values.
	core::ScriptParamList parsed;
	ParseExposedVariables(source, parsed);
	// Other threads may be reading the list: it is rebuilt aside and replaced whole.
	core::ScriptParamList parameters = component->CopyParameters();
	for (uint32_t i = 0; i < parameters.size();) {
		if (core::FindScriptParam(parsed, parameters[i]->GetName().text()))
			++i;
		else
			parameters.erase(i);
	}
	for (core::ScriptParam *found : parsed) {
		if (core::ScriptParam *known = core::FindScriptParam(parameters, found->GetName().text()))
			known->SetType(found->GetType().text());
		else
			parameters.push_back(found);
	}
	component->ReplaceParameters(parameters);
	// 11. Run it in the environment.
	if (!SetEnvironment(vm, chunk, env) || !vm.Call(chunk, 0, nullptr, nullptr, component)) {
		WarnFailed(path, "script error");
		return fail(nullptr);
	}
	// 12. Stored values, then those handed over before it ran.
	for (core::ScriptParam *parameter : parameters)
		if (!parameter->value.IsEmpty())
			vm.SetValue(parameter->GetName().text(), parameter->value, &env);
	for (const core::ScriptValue &pending : component->TakePendingValues())
		vm.SetValue(pending.name.text(), pending.value, &env);
	component->SetInitialized(true);
	system.SetPlacement(component, placement);
	const TypeValue declared = vm.GetValue("execution_context", &env);
	const uint32_t contexts =
	    !declared.IsEmpty() && declared.GetType() == TypeOf<int>() ? uint32_t(*declared.Get<int>()) : 1u;
	bool runs = false;
	if (contexts & uint32_t(system.GetExecutionContext())) {
		component->SetIsReadyFunction(vm.Get("IsReady", &env));
		CallIfDefined(vm, env, "Setup", component);
		runs = true;
	}
	component->SetScriptState(core::Ready);
	vm.Unlock();
	return runs;
}

bool LuaSystem::DeleteScript(LuaSystem &system, Context &context, core::Script *component) {
	if (!component || !component->IsInitialized())
		return false;
	component->SetInitialized(false);
	LuaVM &vm = context.machine;
	vm.Lock();
	const Object env = component->GetEnv();
	if (vm.GetState() && env.IsValid()) {
		CallIfDefined(vm, env, "Delete", component);
		vm.Set("_G", vm.CreateNull(), &env);
	}
	component->SetIsReadyFunction(Object());
	component->SetEnvironment(Object());
	component->SetScriptState(core::NotReady);
	system.RemovePlacement(component);
	vm.Unlock();
	return true;
}

int LuaSystem::DoFile(lua_State *L) {
	// A coroutine's machine is the one of its main state.
	LuaVM *vm = LuaVM::FromState(L);
	LuaSystem *system = vm ? OfState(vm->GetState()) : nullptr;
	core::Script *script = system ? static_cast<core::Script *>(vm->GetExecutionContext()) : nullptr;
	if (!script)
		return 0;
	const char *path_text = lua_tostring(L, 1);
	const string path(text_or_empty(path_text));
	const string source = ReadFile(path);
	if (source.empty()) {
		system->GetScriptErrorSignal().Emit(core::ScriptError(script, FileNotFound(path)));
		return 0;
	}
	const int top = lua_gettop(L);
	lua_State *main = vm->GetState();
	int status = luaL_loadbufferx(L, source.text(), source.size(), path.c_str(), kTextOnly);
	if (status == 0) {
		// The environment's handle is pushed on the main state, whose registry a coroutine shares.
		if (vm->PushObject(script->GetEnv())) {
			lua_xmove(main, L, 1);
			lua_setfenv(L, -2);
		}
		vm->ResetExecutionTimer();
		status = lua_pcall(L, 0, 0, 0);
	}
	if (status != 0) {
		lua_xmove(L, main, 1);
		vm->ReportError();
		system->OnMachineError(*vm, vm->GetLastError(), script);
	}
	lua_settop(L, top);
	return 0;
}

} // namespace vx::script
