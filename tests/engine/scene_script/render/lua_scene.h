#pragma once

// A scene drawn through the render system with an opened Lua script system whose environment holds
// the render system's and the renderer's fronts: the core systems, an Environment, a camera at
// the origin and a unit cube at (0, 0, 5), each frame presented to a target of the test's own and
// read back. Scripts are read from an in-memory folder "test/". Driven with no task workers or
// with some, waiting only on the scene's steps.
//
// Every machine's vx table gets the test's own functions, standing in for bindings that scripts of
// a complete program would use:
//   vx.test_note(text)            appends the text to the notes
//   vx.test_move_x(node, dx)      moves the node's Transform along x (deferred, as a setter is)
//   vx.test_blocking_get(i, name) the global of the test's script i read with BlockingGet (or nil)
//   vx.test_unready_future()      a future the test never makes ready

#include "binding/foundation/future_types.h"
#include "binding/runtime/results.h"
#include "engine/foundation/future.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/render_system/render_system_async.h"
#include "engine/renderer/renderer_async.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/cameras_and_lights/environment.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/scene.h"
#include "engine/scene_script/lua_system.h"
#include "engine/scene/transforms/transform.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/geometry_document_support.h"
#include "tests/engine/render_system/cube_scene.h"
#include "tests/engine/render_system/pixel_target.h"
#include "tests/engine/renderer/run_on_task_worker.h"
#include "tests/engine/scene_script/lua/prepare_lua_scripts.h"
#include "tests/engine/scene_script/script_values.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vx::test {

struct ScriptErrors {
	std::mutex lock;
	std::vector<std::string> texts;
	std::vector<core::Component *> components;
	void On(core::ScriptError error) {
		std::lock_guard<std::mutex> guard(lock);
		texts.push_back(error.error.text());
		components.push_back(error.GetComponent().get());
	}
	std::vector<std::string> Take() {
		std::lock_guard<std::mutex> guard(lock);
		components.clear();
		return std::move(texts);
	}
};

class LuaScene : public ::testing::TestWithParam<int> {
protected:
	static constexpr uint32_t kLogicMachines = 2;

	void SetUp() override {
		PrepareLuaScripts();
		RegisterCoreDocumentTypesOnce();
		current = this;
		SetFilesystem(&filesystem);
		folder = new io::Memory;
		filesystem.Mount(folder.get(), "test/");
		if (GetParam() > 0) {
			tasks = std::make_unique<task_system>();
			SetTaskSystem(tasks.get());
			tasks->CreateWorkers(GetParam());
		}
		bool opened = false;
		OnRenderer([&] {
			opened = renderer.Open();
			if (opened)
				target = std::make_unique<render::test::PixelTarget>(*renderer.renderer, render::test::kCubeSceneSide);
		});
		ASSERT_TRUE(opened);
		ASSERT_TRUE(target->made);
		Plus plus;
		shared_ptr<core::Geometry> data(plus.CreateCube(1, 1, 1, "@core/materials/default.mat"));
		ASSERT_TRUE(data);
		cube = renderer.system->CreateGeometry(data.get());
		while (!cube->IsReady())
			future<void>().wait_for(1);

		env = new core::ScriptEngineEnv(new render::RenderSystemAsync(renderer.system.get()),
		                                new gpu::RendererAsync(renderer.renderer.get()), nullptr);
		system = new script::LuaSystem(env.get(), kLogicMachines);
		ASSERT_TRUE(system->Open());
		for (uint32_t i = 0; i < kLogicMachines; ++i)
			AddTestFunctions(system->GetLogicContext(i).machine);
		AddTestFunctions(system->GetRenderContext().machine);
		system->GetScriptErrorSignal().Connect(&errors, &ScriptErrors::On);

		scene = new core::Scene;
		scene->SetupCoreSystemsAndComponents(renderer.system.get());
		scene->AddSystem(system.get());
		environment = new core::Environment;
		environment->SetBackgroundColor(Color(0, 0, 1, 1));
		environment->SetAmbientColor(Color(0.125f, 0.25f, 0.5f, 1));
		environment->SetAmbientIntensity(2);
		scene->AddComponent(environment.get());
		eye = new core::Node("eye");
		eye->AddComponent(new core::Transform);
		eye->AddComponent(new core::Camera);
		scene->AddNode(eye.get());
		scene->SetCurrentCamera(eye.get());
		thing = new core::Node("cube");
		thing->AddComponent(new core::Transform(Vector3(0, 0, 5)));
		auto *object = new core::Object;
		object->SetGeometry(cube);
		thing->AddComponent(object);
		scene->AddNode(thing.get());
		scene->Commit();
		scene->WaitCommit();
	}

	void TearDown() override {
		if (scene)
			scene->Dispose();
		if (tasks)
			tasks->WaitAllTasks();
		scripts.clear();
		if (system)
			system->Close();
		scene.reset();
		system.reset();
		env.reset();
		environment.reset();
		eye.reset();
		thing.reset();
		cube.reset();
		OnRenderer([&] {
			target.reset();
			renderer.Close();
		});
		if (tasks) {
			tasks->WaitAllTasks();
			tasks->DeleteWorkers();
			SetTaskSystem(nullptr);
		}
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
		current = nullptr;
	}

	// Runs on the thread that owns the graphics context.
	void OnRenderer(const std::function<void()> &function) {
		if (tasks)
			RunOnTaskWorker(*tasks, 0, function);
		else
			function();
	}

	void Write(const char *path, const std::string &text) {
		ASSERT_TRUE(filesystem.FileSave(string(path), text.data(), text.size()));
	}
	// A script on the node (the scene itself for null), taken at the next commit; kept as the
	// test's script of the next index.
	template <class S> S *Add(core::Node *node, const char *path, bool on_master = true) {
		auto *script = new S(path);
		if constexpr (std::is_same_v<S, core::LogicScript>)
			script->SetRunOnMasterVM(on_master);
		scripts.push_back(shared_ptr<core::Script>(script));
		if (node)
			node->AddComponent(script);
		else
			scene->AddComponent(script);
		return script;
	}

	// One frame of the scene presented to the test's target, read back.
	Picture Frame() {
		OnRenderer([&] { target->Begin(); });
		scene->Update(time::from_ms(16));
		scene->WaitUpdate();
		scene->Commit();
		scene->WaitCommit();
		Picture picture;
		OnRenderer([&] { picture = target->End(); });
		return picture;
	}
	void Frames(int count) {
		for (int i = 0; i < count; ++i)
			Frame();
	}

	// The script's global, read under its machine's lock; empty when no machine hosts it.
	TypeValue Global(core::Script *script, const char *name) {
		script::LuaVM *vm = system->GetComponentVM(script);
		if (!vm)
			return TypeValue();
		vm->Lock();
		TypeValue value;
		{
			const script::Object environment_table = script->GetEnv();
			value = vm->GetValue(name, &environment_table);
		}
		vm->Unlock();
		return value;
	}
	int IntGlobal(core::Script *script, const char *name) { return IntOf(Global(script, name)); }
	std::vector<std::string> TakeNotes() {
		std::lock_guard<std::mutex> guard(notes_lock);
		return std::move(notes);
	}
	std::vector<std::string> SortedNotes() {
		std::vector<std::string> taken = TakeNotes();
		std::sort(taken.begin(), taken.end());
		return taken;
	}

	static void AddTestFunctions(script::LuaVM &vm) {
		vm.Lock();
		lua_State *L = vm.GetState();
		lua_getglobal(L, "vx");
		const std::pair<const char *, lua_CFunction> functions[] = {{"test_note", &Note},
		                                                            {"test_move_x", &MoveX},
		                                                            {"test_blocking_get", &BlockingGetOf},
		                                                            {"test_unready_future", &UnreadyFuture}};
		for (const auto &[name, function] : functions) {
			lua_pushcfunction(L, function);
			lua_setfield(L, -2, name);
		}
		lua_pop(L, 1);
		vm.Unlock();
	}
	static int Note(lua_State *L) {
		const char *text = lua_tostring(L, 1);
		std::lock_guard<std::mutex> guard(current->notes_lock);
		current->notes.push_back(text_or_empty(text));
		return 0;
	}
	static int MoveX(lua_State *L) {
		script::LuaVM *vm = script::LuaVM::FromState(L);
		lua_pushvalue(L, 1);
		lua_xmove(L, vm->GetState(), 1);
		const script::Object handle = vm->PopObject();
		const TypeValue value = vm->GetValue(handle, "vx::core::Node");
		auto *node = value.IsEmpty() ? nullptr : value.Get<core::Node>();
		if (core::Transform *transform = node ? node->GetTransform() : nullptr)
			transform->SetPosition(transform->GetPosition() + Vector3(float(lua_tonumber(L, 2)), 0, 0));
		return 0;
	}
	static int BlockingGetOf(lua_State *L) {
		const size_t index = size_t(lua_tointeger(L, 1));
		const TypeValue value =
		    index < current->scripts.size() ? current->scripts[index]->BlockingGet(lua_tostring(L, 2)) : TypeValue();
		if (IntOf(value) == -999)
			lua_pushnil(L);
		else
			lua_pushinteger(L, IntOf(value));
		return 1;
	}
	static int UnreadyFuture(lua_State *L) {
		binding::PushObject(L, new future<bool>(current->never.get_future()), binding::Ownership::Owned);
		return 1;
	}

	static inline LuaScene *current = nullptr;
	RecordedLog log;
	io::Filesystem filesystem;
	shared_ptr<io::Memory> folder;
	std::unique_ptr<task_system> tasks;
	render::test::CubeScene renderer;
	std::unique_ptr<render::test::PixelTarget> target;
	render::sGeometry cube;
	shared_ptr<core::ScriptEngineEnv> env;
	shared_ptr<script::LuaSystem> system;
	shared_ptr<core::Scene> scene;
	shared_ptr<core::Environment> environment;
	shared_ptr<core::Node> eye, thing;
	std::vector<shared_ptr<core::Script>> scripts;
	ScriptErrors errors;
	std::mutex notes_lock;
	std::vector<std::string> notes;
	promise<bool> never;
};

} // namespace vx::test
