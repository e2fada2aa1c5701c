#pragma once

// A script system of the test tree: one opened Lua machine hosts every script it takes, with an
// environment table of its own as an implementation would make it, and every call the scene or a
// component makes of it is recorded.

#include "binding/runtime/script_value_conversion.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_system.h"
#include "engine/scene_script/script.h"
#include "engine/scene_script/script_system.h"
#include "engine/script/lua_vm.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vx::test {

// What the system needs once per process: the basic types and the machines' value conversions.
inline void PrepareScriptTests() {
	static const bool prepared = [] {
		RegisterBasicTypes(GetTypeRegistry());
		script::InstallScriptValueConversion();
		return true;
	}();
	(void)prepared;
}

class TestScriptSystem : public core::ScriptSystem {
public:
	explicit TestScriptSystem(core::ScriptEngineEnv *env = nullptr) : ScriptSystem(env), vm("script|Test") {
		PrepareScriptTests();
	}
	~TestScriptSystem() override { vm.Close(); }

	const string &GetImplementationName() const override {
		static const string name("Test");
		return name;
	}
	bool Open() override {
		Record("Open");
		return vm.Open();
	}
	void Close() override {
		Record("Close");
		vm.Close();
	}
	void CollectGarbage() override { Record("CollectGarbage"); }
	script::VM *GetComponentVM(core::Script *component) override {
		std::lock_guard<std::mutex> guard(lock);
		return hosted.count(component) ? &vm : nullptr;
	}
	void SetMouseEvent(const core::MouseEvent &event) override {
		std::lock_guard<std::mutex> guard(lock);
		mouse_events.push_back(event);
	}
	void QueueEditorSetParameter(core::Script *component, const char *name) override {
		Record("QueueEditorSetParameter " + std::string(name) + (component ? "" : " null"));
		editor_components.push_back(shared_ptr<core::Script>(component));
	}
	void OnBeginDrawFrame(render::RenderSystem &) override { Hook("BeginDrawFrame"); }
	bool OnClearFrame(render::RenderSystem &render_system) override {
		Hook("ClearFrame");
		return clear_frame ? clear_frame(render_system) : false;
	}
	void OnEndDrawFrame(render::RenderSystem &) override { Hook("EndDrawFrame"); }
	void OnEndRenderPass(render::RenderSystem &, render::RenderPass::Pass pass) override {
		Hook("EndRenderPass " + std::to_string(pass));
	}
	bool OnPostProcess(render::RenderSystem &, const render::PrimitiveLists &, gpu::RenderTarget *, gpu::Texture *,
	                   gpu::Texture *) override {
		Hook("PostProcess");
		return false;
	}

	// Takes the scripts (binding them) and instantiates them at once.
	void AddComponent(core::Component *component) override {
		core::Script *script = dynamic_cast<core::Script *>(component);
		if (!script)
			return;
		SceneSystem::AddComponent(component);
		Record("Add " + std::string(component->GetAspect().text()));
		Instantiate(script);
	}
	void RemoveComponent(core::Component *component) override {
		core::Script *script = dynamic_cast<core::Script *>(component);
		if (!script || component->GetSceneSystem() != this)
			return;
		Record("Remove " + std::string(component->GetAspect().text()));
		Delete(script);
		SceneSystem::RemoveComponent(component);
	}

	// Runs the chunk registered for the script's path in its environment (the machine's globals
	// behind it), keeps its IsReady, then writes the pending values in order. A path with no
	// chunk, or a chunk that fails, fails the script.
	void Instantiate(core::Script *script) {
		LockMachine(vm);
		script->SetInitialized(true);
		const auto chunk = chunks.find(script->GetPath().text());
		script::Object env = vm.CreateTable();
		const std::string code = "local env = ...\nsetmetatable(env, {__index = _G})\nsetfenv(1, env)\n" +
		                         (chunk == chunks.end() ? std::string() : chunk->second);
		const bool ran =
		    chunk != chunks.end() && vm.ExecuteWithArguments(code.c_str(), script->GetPath().text(), 1, &env);
		if (!ran) {
			script->SetScriptState(core::Failed);
			UnlockMachine(vm);
			return;
		}
		script->SetEnvironment(env);
		script->SetIsReadyFunction(vm.Get("IsReady", &env));
		for (const core::ScriptValue &pending : script->TakePendingValues())
			vm.SetValue(pending.name.text(), pending.value, &env);
		script->SetScriptState(core::Ready);
		{
			std::lock_guard<std::mutex> guard(lock);
			hosted.insert(script);
		}
		UnlockMachine(vm);
	}
	void Delete(core::Script *script) {
		LockMachine(vm);
		{
			std::lock_guard<std::mutex> guard(lock);
			hosted.erase(script);
		}
		script->SetEnvironment(script::Object());
		script->SetIsReadyFunction(script::Object());
		script->SetInitialized(false);
		script->SetScriptState(core::NotReady);
		UnlockMachine(vm);
	}

	// A global of the script's environment, read under the machine's lock.
	TypeValue ReadGlobal(core::Script *script, const char *name) {
		LockMachine(vm);
		const script::Object env = script->GetEnv();
		TypeValue value = env.IsValid() ? vm.GetValue(name, &env) : TypeValue();
		UnlockMachine(vm);
		return value;
	}

	std::vector<std::string> Take() {
		std::lock_guard<std::mutex> guard(lock);
		return std::exchange(calls, {});
	}
	std::vector<core::MouseEvent> TakeMouseEvents() {
		std::lock_guard<std::mutex> guard(lock);
		return std::exchange(mouse_events, {});
	}
	// The threads the render hooks ran on.
	std::set<std::thread::id> HookThreads() {
		std::lock_guard<std::mutex> guard(lock);
		return hook_threads;
	}

	script::LuaVM vm;
	// Lua source by script path.
	std::map<std::string, std::string> chunks;
	std::function<bool(render::RenderSystem &)> clear_frame;
	std::vector<shared_ptr<core::Script>> editor_components;
	bool record_hooks = true;

private:
	void Record(const std::string &call) {
		std::lock_guard<std::mutex> guard(lock);
		calls.push_back(call);
	}
	void Hook(const std::string &call) {
		if (!record_hooks)
			return;
		std::lock_guard<std::mutex> guard(lock);
		calls.push_back(call);
		hook_threads.insert(std::this_thread::get_id());
	}

	std::mutex lock;
	std::set<core::Script *> hosted;
	std::vector<std::string> calls;
	std::vector<core::MouseEvent> mouse_events;
	std::set<std::thread::id> hook_threads;
};

} // namespace vx::test
