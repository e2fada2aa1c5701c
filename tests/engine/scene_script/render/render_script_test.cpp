// Render scripts of the Lua script system reach the renderer and the render system behind the
// engine environment's fronts; without an environment both stay nil and the script still runs.
#include "engine/geometry/geometry.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/render_system/render_system_async.h"
#include "engine/renderer/renderer_async.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene_script/lua_system.h"
#include "tests/engine/render_system/cube_scene.h"
#include "tests/engine/scene/scene_doubles.h"
#include "tests/engine/scene_script/lua/prepare_lua_scripts.h"

#include <gtest/gtest.h>

#include <string>

namespace vx::script {
namespace {

TEST(LuaRenderScripts, SeeTheRendererAndRenderSystemOfTheEnvironment) {
	vx::test::PrepareLuaScripts();
	io::Filesystem filesystem;
	// The installed filesystem is a local of this test, so it is uninstalled again before the
	// function returns.
	SetFilesystem(&filesystem);
	shared_ptr<io::Memory> folder(new io::Memory);
	filesystem.Mount(folder.get(), "test/");
	// Each line stores the result of a comparison, not the object. A nil global then yields false
	// instead of an absent variable, so an empty value below means that the chunk did not run.
	const std::string source = "has_renderer = renderer ~= nil\n"
	                           "has_render_system = render_system ~= nil\n"
	                           "has_engine = engine ~= nil\n";
	ASSERT_TRUE(filesystem.FileSave(string("test/draw.lua"), source.data(), source.size()));

	render::test::CubeScene rig;
	ASSERT_TRUE(rig.Open());
	struct Case {
		bool with_environment;
		bool sees_both;
	};
	// The first round builds an environment around both fronts, with no mixer; the second passes
	// none, and the same script must still run and record false twice.
	for (const Case c : {Case{true, true}, Case{false, false}}) {
		shared_ptr<core::ScriptEngineEnv> env;
		if (c.with_environment)
			env = new core::ScriptEngineEnv(new render::RenderSystemAsync(rig.system.get()),
			                                new gpu::RendererAsync(rig.renderer.get()), nullptr);
		shared_ptr<LuaSystem> system(new LuaSystem(env.get(), 1));
		ASSERT_TRUE(system->Open());
		shared_ptr<core::Scene> scene(new core::Scene);
		scene->AddSystem(system.get());
		shared_ptr<core::Node> node(new core::Node("drawn"));
		shared_ptr<core::RenderScript> script(new core::RenderScript("test/draw.lua"));
		node->AddComponent(script.get());
		scene->AddNode(node.get());
		vx::test::CommitNow(*scene);
		// The commit just queues the request. No frame is drawn here, so the test does the render
		// side's part and instantiates the script by hand.
		EXPECT_EQ(system->GetRenderContext().pending.size(), 1u) << "an add request for the render machine";
		LuaVM &vm = system->GetRenderContext().machine;
		// The lock is held across the instantiation and the reads that follow, as both work on the
		// machine.
		vm.Lock();
		EXPECT_TRUE(LuaSystem::InstantiateScript(*system, vm, script.get(), LuaSystem::PlacementRender));
		// The chunk's variables land in the script's own environment, so they are looked up there
		// and not among the machine's globals.
		const Object environment = script->GetEnv();
		for (const char *name : {"has_renderer", "has_render_system"}) {
			const TypeValue seen = vm.GetValue(name, &environment);
			ASSERT_FALSE(seen.IsEmpty()) << name;
			EXPECT_EQ(*seen.Get<bool>(), c.sees_both) << name;
		}
		EXPECT_EQ(*vm.GetValue("has_engine", &environment).Get<bool>(), false) << "engine is for logic scripts";
		vm.Unlock();
		EXPECT_EQ(system->GetComponentVM(script.get()), &vm);
		EXPECT_EQ(script->GetState(), core::Ready);
		// Each round takes its scene and system down before the next begins, while the rig they
		// share stays open until both are done.
		scene->Dispose();
		system->Close();
	}
	rig.Close();
	filesystem.UnmountAll();
	SetFilesystem(nullptr);
}

} // namespace
} // namespace vx::script
