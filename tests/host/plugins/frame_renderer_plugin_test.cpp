// A plug-in's frame renderer installed in a scene's renderable system draws the frame: the test
// plug-in clears to its own colour and reports each frame; null brings the scene's own frame back.
#include "tests/host/plugins/support/plugin_test_support.h"

#include "engine/geometry/geometry.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/cameras_and_lights/camera_system.h"
#include "engine/scene/cameras_and_lights/environment.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/rendering/renderable_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "host/plugin_implementations.h"
#include "host/plugin_manager.h"
#include "tests/engine/render_system/cube_scene.h"
#include "tests/engine/render_system/pixel_target.h"

namespace {

using namespace plugin_test;
using vx::render::test::PixelAt;
using vx::render::test::Rgba;

using FrameRendererPlugin = PluginTest;

// The scene is drawn three times over: by itself, by the plug-in, and by itself again. The plug-in
// must go through load, register and hand-over in that order, since GetFrameRenderer finds a
// renderer by its plug-in's name only after the hand-over.
TEST_F(FrameRendererPlugin, ThePluginDrawsTheFrameUntilNullRestoresTheScene) {
	vx::Plugin *plugin = vx::LoadPlugin(PluginPath("plugin_renderer_a").c_str());
	ASSERT_NE(plugin, nullptr);
	ASSERT_EQ(vx::GetPluginManager().Register(plugin), vx::PluginManager::Registered);
	ASSERT_TRUE(vx::core::RegisterPluginImplementation(*plugin));
	vx::core::IFrameRenderer *plugged = vx::core::GetFrameRenderer("RendererA");
	ASSERT_NE(plugged, nullptr);
	// Drops the load and instance events, so that the check further down sees nothing but frame
	// reports.
	TakeEvents();

	vx::render::test::CubeScene renderer;
	ASSERT_TRUE(renderer.Open());
	{
		// The target and the scene's objects live in this inner block so that they are released
		// before the renderer is closed.
		vx::render::test::PixelTarget target(*renderer.renderer, vx::render::test::kCubeSceneSide);
		ASSERT_TRUE(target.made);
		vx::shared_ptr<vx::core::Scene> scene(new vx::core::Scene);
		scene->AddSystem(vx::shared_ptr<vx::core::SceneSystem>(new vx::core::TransformSystem));
		scene->AddSystem(vx::shared_ptr<vx::core::SceneSystem>(new vx::core::CameraSystem));
		vx::shared_ptr<vx::core::RenderableSystem> renderables(new vx::core::RenderableSystem(renderer.system.get()));
		scene->AddSystem(renderables.get());
		vx::shared_ptr<vx::core::Environment> environment(new vx::core::Environment);
		// Blue differs from the plug-in's red, so a corner pixel tells which of the two drew the
		// frame.
		environment->SetBackgroundColor(vx::Color(0, 0, 1, 1));
		scene->AddComponent(environment.get());
		vx::shared_ptr<vx::core::Node> eye(new vx::core::Node("eye"));
		eye->AddComponent(new vx::core::Transform);
		eye->AddComponent(new vx::core::Camera);
		scene->AddNode(eye.get());
		scene->SetCurrentCamera(eye.get());
		vx::shared_ptr<vx::core::Node> thing(new vx::core::Node("cube"));
		thing->AddComponent(new vx::core::Transform(vx::Vector3(0, 0, 5)));
		auto *object = new vx::core::Object;
		object->SetGeometry(renderer.LoadCube());
		thing->AddComponent(object);
		scene->AddNode(thing.get());
		scene->Commit();
		scene->WaitCommit();
		auto frame = [&] {
			target.Begin();
			scene->UpdateAndCommitWaitAll();
			return target.End();
		};

		const vx::Picture own = frame();
		// The cube's colour is remembered rather than written down; the last frame has to match
		// it.
		const Rgba lit = PixelAt(own, 32, 32);
		EXPECT_NE(lit, (Rgba{0, 0, 255, 255}));
		EXPECT_EQ(PixelAt(own, 0, 0), (Rgba{0, 0, 255, 255}));

		renderables->SetFrameRenderer(plugged);
		// One reference is held by the repository of plug-in renderers and one by the renderable
		// system.
		EXPECT_EQ(plugged->get_refcount(), 2);
		// The debug shader is set while the plug-in draws, and the picture must still be the
		// plug-in's plain colour.
		renderables->SetDebugRenderPassShader(vx::render::RenderPass::FS_Constant);
		for (int i = 0; i < 2; ++i) {
			const vx::Picture plugin_frame = frame();
			// "RendererA" ends in 'A', so the plug-in clears to (1, 0, 0, 1). Centre and corner
			// agree because no cube is drawn over it.
			EXPECT_EQ(PixelAt(plugin_frame, 32, 32), (Rgba{255, 0, 0, 255}));
			EXPECT_EQ(PixelAt(plugin_frame, 0, 0), (Rgba{255, 0, 0, 255}));
		}
		EXPECT_THAT(TakeEventTexts(), ::testing::ElementsAre("RendererA render frame", "RendererA render frame"));

		renderables->SetFrameRenderer(nullptr);
		renderables->SetDebugRenderPassShader();
		// The renderable system has let go; the repository's reference alone keeps the object
		// alive.
		EXPECT_EQ(plugged->get_refcount(), 1);
		const vx::Picture back = frame();
		EXPECT_EQ(PixelAt(back, 32, 32), lit);
		EXPECT_THAT(TakeEventTexts(), ::testing::IsEmpty());
		scene->Dispose();
	}
	renderer.Close();
}

} // namespace
