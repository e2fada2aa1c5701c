// The renderable system over a render system without a renderer, with a frame renderer that
// records what it is handed: filing components into the culling structures, the environment
// handed over, cameras that count, the immediate draws' single frame, the frame renderers, and
// the scene's frame handlers connected only while its frame is drawn.
#include "engine/scene/rendering/renderable_system.h"

#include "engine/render_system/immediate_renderable.h"
#include "engine/render_system/light_source.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_system.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/rendering/default_frame_renderer.h"
#include "engine/scene/cameras_and_lights/environment.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/rendering/octree_renderable.h"
#include "engine/scene/rendering/simple_culling_system.h"
#include "engine/scene/transforms/transform.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/scene/scene_doubles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace vx::core {
namespace {

using test::CommitNow;

// Records each frame; inside it, emits the render system's frame signals as a real frame would.
class RecordingFrameRenderer : public IFrameRenderer {
public:
	void RenderFrame(render::RenderSystem &render_system, render::LightSystem *lights, Node *camera,
	                 const shared_array_list<render::IRenderable *> &renderables) override {
		++frames;
		last_lights = lights;
		last_camera = camera;
		last_renderables.clear();
		for (render::IRenderable *renderable : renderables)
			last_renderables.push_back(renderable);
		thread = std::this_thread::get_id();
		render_system.frame_cleared_signal.Emit(render_system);
		render_system.renderables_drawn_signal.Emit(render_system);
		render_system.end_draw_frame_signal.Emit(render_system);
		if (delay_ms)
			std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
	}
	int frames = 0;
	int delay_ms = 0;
	render::LightSystem *last_lights = nullptr;
	Node *last_camera = nullptr;
	std::vector<render::IRenderable *> last_renderables;
	std::thread::id thread;
};

class FakeLights : public SceneSystem, public render::LightSystem {
public:
	FakeLights() : SceneSystem("vx::core::LightSystem") {}
	const string &GetAspect() const override {
		static const string aspect("Light");
		return aspect;
	}
	void CullLights(const FrustumPlanes &, std::vector<const render::LightSource *> &) override {}
};

// Counts the debug visuals the scene asks it to draw.
class VisualSystem : public test::RecordingSystem {
public:
	VisualSystem() : RecordingSystem("Visual", "vx::test::VisualSystem") {}
	void DrawDebugVisuals(render::RenderSystem &) override { ++visuals; }
	int visuals = 0;
};

// A ready render geometry made by hand.
render::sGeometry MakeGeometry() {
	render::sGeometry geometry(new render::Geometry("hand-made"));
	geometry->bounds = MinMax(Vector3(-1, -1, -1), Vector3(1, 1, 1));
	geometry->SetReady();
	return geometry;
}

// Records the scene's three frame signals.
struct SceneFrameLog {
	void Cleared(Scene &, render::RenderSystem &) { calls.push_back("cleared"); }
	void Complete(Scene &, render::RenderSystem &) { calls.push_back("complete"); }
	void Drawn(Scene &, render::RenderSystem &) { calls.push_back("drawn"); }
	std::vector<std::string> calls;
};

class RenderableSystemTest : public ::testing::Test {
protected:
	void SetUp() override {
		scene = new Scene;
		system = new RenderableSystem(&render_system, false);
		system->SetFrameRenderer(recorder.get());
		scene->AddSystem(system.get());
		eye = new Node("eye");
		eye->AddComponent(new Transform(Vector3(1, 2, 3)));
		eye->AddComponent(new Camera);
		scene->AddNode(eye.get());
		scene->SetCurrentCamera(eye.get());
		CommitNow(*scene);
	}
	void TearDown() override {
		scene->Dispose();
		scene.reset();
	}

	// A node holding an object of a hand-made geometry, static or not, added to the scene.
	Object *AddObject(bool is_static) {
		shared_ptr<Node> node(new Node);
		node->SetIsStatic(is_static);
		node->AddComponent(new Transform);
		auto *object = new Object;
		object->SetGeometry(MakeGeometry());
		node->AddComponent(object);
		scene->AddNode(node.get());
		return object;
	}

	void Frame() { scene->UpdateAndCommitWaitAll(); }

	test::RecordedLog log;
	shared_ptr<render::RenderSystem> held_render_system{new render::RenderSystem};
	render::RenderSystem &render_system = *held_render_system;
	shared_ptr<RecordingFrameRenderer> recorder{new RecordingFrameRenderer};
	shared_ptr<Scene> scene;
	shared_ptr<RenderableSystem> system;
	shared_ptr<Node> eye;
};

// The standard set-up adds an asynchronous renderable system over the render system given, after
// the instance system, once.
TEST(RenderableSystemSetupTest, TheSetupAddsTheRenderableSystemLast) {
	shared_ptr<render::RenderSystem> render_system(new render::RenderSystem);
	shared_ptr<Scene> scene(new Scene);
	scene->SetupCoreSystemsAndComponents(render_system.get());
	scene->SetupCoreSystemsAndComponents(render_system.get());
	const shared_vector<SceneSystem *> &systems = scene->GetSystems();
	ASSERT_EQ(systems.size(), 5u);
	EXPECT_EQ(systems[3]->GetAspect(), "Instance");
	auto *renderables = dynamic_cast<RenderableSystem *>(systems[4]);
	ASSERT_NE(renderables, nullptr);
	EXPECT_EQ(scene->GetRenderableSystem(), renderables);
	EXPECT_EQ(renderables->GetAspect(), "Renderable");
	EXPECT_TRUE(renderables->IsAsynchronous());
	EXPECT_EQ(renderables->GetRenderSystem(), render_system.get());
	EXPECT_EQ(renderables->GetFrameRenderer(), renderables->GetDefaultFrameRenderer());
}

// A static node's renderable goes to the tree, another's to the simple culling system; the flag
// is read once; components stay unbound; removal takes the renderable out of both.
TEST_F(RenderableSystemTest, ComponentsAreFiledByTheStaticFlag) {
	Object *moving = AddObject(false);
	Object *fixed = AddObject(true);
	CommitNow(*scene);
	EXPECT_EQ(system->GetSimpleCullingSystem()->GetCount(), 1u);
	EXPECT_EQ(system->GetOctree()->GetCount(), 1u);
	EXPECT_EQ(system->GetSimpleCullingSystem()->GetMembers().GetEntries()[0].renderable, moving->GetRenderable());
	EXPECT_EQ(system->GetOctree()->GetMembers().GetEntries()[0].renderable, fixed->GetRenderable());
	EXPECT_EQ(moving->GetSceneSystem(), nullptr);
	EXPECT_EQ(moving->GetCallQueue(), nullptr) << "setters keep applying at once";

	moving->GetNode()->SetIsStatic(true);
	CommitNow(*scene);
	EXPECT_EQ(system->GetSimpleCullingSystem()->GetCount(), 1u) << "the flag is read once";

	shared_ptr<Node> gone(fixed->GetNode());
	scene->RemoveNode(gone.get());
	CommitNow(*scene);
	EXPECT_EQ(system->GetOctree()->GetCount(), 0u);
	EXPECT_TRUE(system->GetOctree()->IsDirty());
	system->AddComponent(nullptr);
	system->RemoveComponent(nullptr);
	system->AddComponent(eye->GetTransform());
	EXPECT_EQ(system->GetSimpleCullingSystem()->GetCount(), 1u);
}

struct EnvironmentCase {
	const char *name;
	bool present;
	bool enabled;
	Color background, ambient;
	float intensity;
	Color fog;
	float fog_near, fog_far;
	// What the render system receives.
	Color want_background, want_ambient, want_fog;
	float want_near, want_far;
};

// The environment reaches the render system before the frame: the ambient colour times the
// intensity in all four components; without an enabled Environment, black and no fog.
TEST_F(RenderableSystemTest, TheEnvironmentIsHandedToTheRenderSystem) {
	const Color black(0, 0, 0, 1), grey(0.5f, 0.5f, 0.5f, 1), blue(0, 0, 1, 1);
	const EnvironmentCase cases[] = {
	    {"none", false, true, blue, grey, 1, grey, 1, 2, black, black, black, 0, 0},
	    {"scaled", true, true, blue, Color(1, 0.5f, 0.25f, 1), 2, grey, 3, 40, blue, Color(2, 1, 0.5f, 2), grey, 3, 40},
	    {"main road", true, true, blue, Color(0.125f, 0.25f, 0.5f, 1), 2, black, 0, 0, blue, Color(0.25f, 0.5f, 1, 2),
	     black, 0, 0},
	    {"disabled", true, false, blue, grey, 1, grey, 1, 2, black, black, black, 0, 0},
	};
	for (const EnvironmentCase &c : cases) {
		SCOPED_TRACE(c.name);
		shared_ptr<Environment> environment;
		if (c.present) {
			environment = new Environment;
			environment->SetBackgroundColor(c.background);
			environment->SetAmbientColor(c.ambient);
			environment->SetAmbientIntensity(c.intensity);
			environment->SetFogColor(c.fog);
			environment->SetFogNear(c.fog_near);
			environment->SetFogFar(c.fog_far);
			environment->SetEnabled(c.enabled);
			scene->AddComponent(environment.get());
			CommitNow(*scene);
		}
		render_system.SetBackgroundColor(Color(0.3f, 0.3f, 0.3f, 0.3f));
		Frame();
		EXPECT_EQ(render_system.GetBackgroundColor(), c.want_background);
		EXPECT_EQ(render_system.GetAmbientColor(), c.want_ambient);
		EXPECT_EQ(render_system.GetFogColor(), c.want_fog);
		EXPECT_EQ(render_system.GetFogNear(), c.want_near);
		EXPECT_EQ(render_system.GetFogFar(), c.want_far);
		if (environment) {
			scene->RemoveComponent(environment.get());
			CommitNow(*scene);
		}
	}
}

// A frame hands the frame renderer the camera, the scene's light system and three renderables:
// the simple culling system, the tree and the current immediate renderable.
TEST_F(RenderableSystemTest, TheFrameRendererGetsTheCullingStructuresAndTheLights) {
	Frame();
	ASSERT_EQ(recorder->frames, 1);
	EXPECT_EQ(recorder->last_camera, eye.get());
	EXPECT_EQ(recorder->last_lights, nullptr);
	ASSERT_EQ(recorder->last_renderables.size(), 3u);
	EXPECT_EQ(recorder->last_renderables[0], system->GetSimpleCullingSystem());
	EXPECT_EQ(recorder->last_renderables[1], system->GetOctree());

	shared_ptr<FakeLights> lights(new FakeLights);
	scene->AddSystem(lights.get());
	system->SetEnableImmediatePrimitives(false);
	Frame();
	EXPECT_EQ(recorder->last_lights, static_cast<render::LightSystem *>(lights.get()));
	EXPECT_EQ(recorder->last_renderables.size(), 2u);
	EXPECT_EQ(recorder->thread, std::this_thread::get_id()) << "not asynchronous: on the updating thread";
}

struct CameraCase {
	const char *name;
	bool set;
	bool transform;
	bool camera;
	bool drawn;
};

// Only a node with a Camera and a Transform is drawn from; otherwise nothing is drawn and the
// environment is not handed over.
TEST_F(RenderableSystemTest, ANodeWithoutCameraOrTransformIsNoCamera) {
	const CameraCase cases[] = {
	    {"no camera", false, true, true, false},
	    {"no Camera component", true, true, false, false},
	    {"no Transform", true, false, true, false},
	    {"both", true, true, true, true},
	};
	for (const CameraCase &c : cases) {
		SCOPED_TRACE(c.name);
		shared_ptr<Node> node(new Node("lens"));
		if (c.transform)
			node->AddComponent(new Transform);
		if (c.camera)
			node->AddComponent(new Camera);
		scene->AddNode(node.get());
		scene->SetCurrentCamera(c.set ? node.get() : nullptr);
		CommitNow(*scene);
		recorder->frames = 0;
		render_system.SetBackgroundColor(Color(0.3f, 0.3f, 0.3f, 0.3f));
		Frame();
		EXPECT_EQ(recorder->frames, c.drawn ? 1 : 0);
		EXPECT_EQ(render_system.GetBackgroundColor() == Color(0.3f, 0.3f, 0.3f, 0.3f), !c.drawn);
		system->Render(c.set ? node.get() : nullptr);
		EXPECT_EQ(recorder->frames, c.drawn ? 2 : 0);
		scene->RemoveNode(node.get());
		CommitNow(*scene);
	}
	EXPECT_FALSE(log.Take().empty()) << "the scene warns about the missing camera";
}

// An immediate draw queued before a commit is drawn by the next update only and cleared by the
// commit after; the buffer draw holds its material until then. With immediate primitives off it
// is never handed over, but still cleared.
TEST_F(RenderableSystemTest, ImmediateDrawsShowInExactlyOneFrame) {
	render::sGeometry geometry = MakeGeometry();
	shared_ptr<render::Material> material(new render::Material(string("held")));
	for (bool enabled : {true, false}) {
		SCOPED_TRACE(enabled ? "enabled" : "disabled");
		system->SetEnableImmediatePrimitives(enabled);
		system->DrawGeometry(geometry.get(), Matrix4::TranslationMatrix(Vector3(0, 0, 5)));
		system->DrawBuffers(36, nullptr, nullptr, gpu::VertexLayout(), material.get(), MinMax(), Matrix4::Identity);
		EXPECT_EQ(material->get_refcount(), 2) << "held by the queued call";
		render::ImmediateRenderable *before = system->GetCurrentImmediateRenderable();
		EXPECT_EQ(before->GetCommandCount(), 0u) << "queued until the commit";
		CommitNow(*scene);
		render::ImmediateRenderable *current = system->GetCurrentImmediateRenderable();
		EXPECT_NE(current, before);
		EXPECT_EQ(current->GetCommandCount(), 1u);
		EXPECT_EQ(current->GetPrimitives().size(), 1u);
		EXPECT_EQ(material->get_refcount(), 2) << "held while the frame may draw it";
		scene->Update();
		scene->WaitUpdate();
		const bool handed = recorder->last_renderables.size() == 3 && recorder->last_renderables[2] == current;
		EXPECT_EQ(handed, enabled);
		scene->Commit();
		scene->WaitCommit();
		EXPECT_EQ(current->GetCommandCount(), 0u);
		EXPECT_EQ(current->GetPrimitives().size(), 0u);
		EXPECT_EQ(material->get_refcount(), 1);
		Frame();
		EXPECT_EQ(system->GetCurrentImmediateRenderable()->GetCommandCount(), 0u);
	}
	EXPECT_EQ(geometry->get_refcount(), 1);
}

// Null installs the default frame renderer again; the debug pass shader goes to the default one
// only, and no argument restores normal drawing.
TEST_F(RenderableSystemTest, FrameRenderersAndTheDebugPassShader) {
	auto *built_in = static_cast<DefaultFrameRenderer *>(system->GetDefaultFrameRenderer());
	EXPECT_EQ(system->GetFrameRenderer(), recorder.get());
	system->SetDebugRenderPassShader(render::RenderPass::FS_Constant);
	EXPECT_EQ(built_in->GetDebugRenderPassShader(), render::RenderPass::FS_Constant);
	Frame();
	EXPECT_EQ(recorder->frames, 1) << "the installed renderer draws";
	system->SetDebugRenderPassShader();
	EXPECT_EQ(built_in->GetDebugRenderPassShader(), render::RenderPass::ShaderCount);
	system->SetDebugRenderPassShader(render::RenderPass::Shader(200));
	EXPECT_EQ(built_in->GetDebugRenderPassShader(), render::RenderPass::ShaderCount);
	system->SetFrameRenderer(nullptr);
	EXPECT_EQ(system->GetFrameRenderer(), built_in);
	Frame();
	EXPECT_EQ(recorder->frames, 1);
	EXPECT_EQ(recorder->get_refcount(), 1) << "the system let it go";
}

// Render draws through the frame renderer from the camera without a new renderables list.
TEST_F(RenderableSystemTest, RenderDrawsFromTheCameraOnly) {
	system->Render(nullptr);
	EXPECT_EQ(recorder->frames, 0);
	system->Render(eye.get());
	EXPECT_EQ(recorder->frames, 1);
	EXPECT_TRUE(recorder->last_renderables.empty()) << "no list built yet";
	EXPECT_EQ(system->GetRenderEnvironment().camera, eye.get());
}

// The scene's frame signals fire for the frames its renderable system draws, and only then; the
// renderables-drawn handler first draws the debug visuals of the systems that show them.
TEST_F(RenderableSystemTest, TheScenesFrameHandlersAreConnectedOnlyDuringItsFrames) {
	SceneFrameLog frame_log;
	scene->GetFrameClearedSignal().Connect(&frame_log, &SceneFrameLog::Cleared);
	scene->GetFrameCompleteSignal().Connect(&frame_log, &SceneFrameLog::Complete);
	scene->GetRenderablesDrawnSignal().Connect(&frame_log, &SceneFrameLog::Drawn);
	shared_ptr<VisualSystem> shown(new VisualSystem), hidden(new VisualSystem);
	shown->SetDebugVisuals(true);
	scene->AddSystem(shown.get());
	scene->AddSystem(hidden.get());
	Frame();
	EXPECT_EQ(frame_log.calls, (std::vector<std::string>{"cleared", "drawn", "complete"}));
	EXPECT_EQ(shown->visuals, 1);
	EXPECT_EQ(hidden->visuals, 0);
	EXPECT_EQ(render_system.frame_cleared_signal.GetListenerCount(), 0u);
	EXPECT_EQ(render_system.renderables_drawn_signal.GetListenerCount(), 0u);
	EXPECT_EQ(render_system.end_draw_frame_signal.GetListenerCount(), 0u);
	// A frame drawn by someone else does not reach the scene.
	render_system.frame_cleared_signal.Emit(render_system);
	EXPECT_EQ(frame_log.calls.size(), 3u);
	scene->GetFrameClearedSignal().DisconnectInstance(&frame_log);
	scene->GetFrameCompleteSignal().DisconnectInstance(&frame_log);
	scene->GetRenderablesDrawnSignal().DisconnectInstance(&frame_log);
}

// With workers the frame runs as a task (for any worker without a renderer) that the scene's wait
// ends; a scene dropped while its frame is still being drawn waits for it first, and the system
// it leaves behind no longer calls it.
TEST(RenderableSystemWorkersTest, TheFrameIsATaskAndOutlivesNoScene) {
	test::RecordedLog log;
	task_system tasks;
	SetTaskSystem(&tasks);
	tasks.CreateWorkers(4);
	{
		shared_ptr<render::RenderSystem> render_system(new render::RenderSystem);
		shared_ptr<RecordingFrameRenderer> recorder(new RecordingFrameRenderer);
		shared_ptr<RenderableSystem> system(new RenderableSystem(render_system.get()));
		EXPECT_TRUE(system->IsAsynchronous());
		system->SetFrameRenderer(recorder.get());
		shared_ptr<Node> eye(new Node);
		eye->AddComponent(new Transform);
		eye->AddComponent(new Camera);
		{
			shared_ptr<Scene> scene(new Scene);
			scene->AddSystem(system.get());
			scene->AddNode(eye.get());
			scene->SetCurrentCamera(eye.get());
			CommitNow(*scene);
			scene->UpdateAndCommitWaitAll();
			EXPECT_EQ(recorder->frames, 1);
			recorder->delay_ms = 50;
			scene->Update();
		}
		EXPECT_EQ(recorder->frames, 2);
		EXPECT_EQ(system->pre_render_signal.GetListenerCount(), 0u);
		recorder->delay_ms = 0;
		system->Render(eye.get());
		tasks.wait(system->GetUpdateSet());
		EXPECT_EQ(recorder->frames, 3);
	}
	tasks.DeleteWorkers();
	SetTaskSystem(nullptr);
}

} // namespace
} // namespace vx::core
