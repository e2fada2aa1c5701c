// Decorators under several threads: instances added from four threads while frames are gathered
// with four task workers, the culling asking IsVisible on the workers while shadow-like passes
// gather beside the camera pass, and a tree out of date met by all of them at once. Run under
// ThreadSanitizer too.
#include "engine/render_system/render_system.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/decorators/decorator.h"
#include "engine/scene/decorators/decorator_renderable.h"
#include "engine/scene/rendering/frame_renderer.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/renderable_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/scene/culling_doubles.h"
#include "tests/engine/scene/decorator_doubles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace vx::core {
namespace {

constexpr int worker_count = 4;
constexpr int adder_count = 4;
constexpr uint32_t per_adder = 2500;
constexpr int shadow_passes = 3;

const FrustumPlanes kEverywhere = test::BoxVolume(Vector3(-1e5f, -1e5f, -1e5f), Vector3(1e5f, 1e5f, 1e5f));

// Gathers a renderable in a shadow context and stores the count of its records.
class ShadowPass : public task {
public:
	ShadowPass(render::IRenderable *renderable, std::atomic<uint32_t> *count)
	    : task("ShadowPass"), renderable(renderable), count(count) {}
	void Run() override {
		render::PrimitiveLists lists;
		render::BuildFrustumPrimitiveLists(&renderable, 1, kEverywhere, Matrix4::Identity, kEverywhere,
		                                   Matrix4::Identity, lists, render::IRenderable::ContextShadow);
		count->store(test::RecordCount(lists));
		lists.Clear();
	}

private:
	render::IRenderable *renderable;
	std::atomic<uint32_t> *count;
};

// Gathers one renderable of the frame's list (by index) for the camera on the calling thread and
// for the shadow passes in tasks on the workers, all at once.
class GatheringFrameRenderer : public IFrameRenderer {
public:
	void RenderFrame(render::RenderSystem &, render::LightSystem *, Node *,
	                 const shared_array_list<render::IRenderable *> &renderables) override {
		for (uint32_t i = 0; i < 2 && i < renderables.size(); ++i)
			Gather(renderables[i], i);
	}

	// The records of the last frame, per renderable: the camera's, then each shadow pass's.
	uint32_t camera[2] = {};
	std::atomic<uint32_t> shadow[2][shadow_passes] = {};

private:
	void Gather(render::IRenderable *renderable, uint32_t slot) {
		// The static tree is gathered for the camera before any shadow pass reads it; the dynamic
		// renderables are gathered by all at once.
		if (slot == 1)
			GatherCamera(renderable, slot);
		task_system *tasks = GetTaskSystem();
		shared_ptr<task_set> set(new task_set);
		tasks->add_to_set(set.get());
		std::vector<shared_ptr<task>> passes;
		for (int pass = 0; pass < shadow_passes; ++pass) {
			passes.emplace_back(new ShadowPass(renderable, &shadow[slot][pass]));
			tasks->queue(passes.back().get(), set.get());
		}
		if (slot == 0)
			GatherCamera(renderable, slot);
		tasks->complete_set(set.get());
		tasks->wait(set.get());
	}
	void GatherCamera(render::IRenderable *renderable, uint32_t slot) {
		render::PrimitiveLists lists;
		render::BuildFrustumPrimitiveLists(&renderable, 1, kEverywhere, Matrix4::Identity, kEverywhere,
		                                   Matrix4::Identity, lists, render::IRenderable::ContextDefault);
		camera[slot] = test::RecordCount(lists);
		lists.Clear();
	}
};

class DecoratorThreads : public ::testing::Test {
protected:
	void SetUp() override {
		SetTaskSystem(&tasks);
		tasks.CreateWorkers(worker_count);
		scene = new Scene;
		scene->AddSystem(shared_ptr<SceneSystem>(new TransformSystem));
		system = new RenderableSystem(render_system.get(), false);
		system->SetFrameRenderer(frames.get());
		scene->AddSystem(system.get());
		shared_ptr<Node> eye(new Node("eye"));
		eye->AddComponent(new Transform);
		eye->AddComponent(new Camera);
		scene->AddNode(eye.get());
		scene->SetCurrentCamera(eye.get());
		for (bool is_static : {false, true}) {
			shared_ptr<Node> node(new Node(is_static ? "static" : "dynamic"));
			node->SetIsStatic(is_static);
			node->AddComponent(new Transform);
			auto *decorator = new Decorator;
			decorator->SetGeometry(test::RecordedGeometry(0.1f));
			decorator->SetDecimate(false);
			node->AddComponent(decorator);
			scene->AddNode(node.get());
			decorators.push_back(decorator);
		}
		Commit();
	}
	void TearDown() override {
		scene->Dispose();
		tasks.WaitAllTasks();
		tasks.DeleteWorkers();
		SetTaskSystem(nullptr);
	}
	void Frame() {
		scene->Update();
		scene->WaitUpdate();
		Commit();
	}
	void Commit() {
		scene->Commit();
		scene->WaitCommit();
	}

	task_system tasks;
	shared_ptr<GatheringFrameRenderer> frames{new GatheringFrameRenderer};
	shared_ptr<render::RenderSystem> render_system{new render::RenderSystem};
	shared_ptr<Scene> scene;
	shared_ptr<RenderableSystem> system;
	std::vector<Decorator *> decorators;
};

// Every instance added is drawn once the commit after its addition has run, in every pass, in the
// dynamic and in the static node; frames drawn meanwhile see whole commits only.
TEST_F(DecoratorThreads, InstancesAddedFromSeveralThreadsWhileFramesAreDrawn) {
	std::atomic<int> adding{adder_count};
	std::vector<std::thread> adders;
	for (int a = 0; a < adder_count; ++a)
		adders.emplace_back([&, a] {
			for (uint32_t i = 0; i < per_adder; ++i) {
				const float x = float(a * 50) + float(i % 50), z = 10 + float(i / 50);
				for (Decorator *decorator : decorators)
					decorator->AddInstance(Matrix4::TranslationMatrix(Vector3(x, 0, z)));
				if (i % 256 == 0)
					std::this_thread::yield();
			}
			adding.fetch_sub(1);
		});
	int frames_drawn = 0;
	while (adding.load() > 0 || frames_drawn < 3) {
		Frame();
		++frames_drawn;
		for (int slot = 0; slot < 2; ++slot) {
			const uint32_t seen = frames->camera[slot];
			EXPECT_LE(seen, decorators[slot]->GetDecoratorRenderable()->GetInstanceCount());
			for (int pass = 0; pass < shadow_passes; ++pass)
				EXPECT_EQ(frames->shadow[slot][pass].load(), seen) << "a pass saw another tree";
		}
	}
	for (std::thread &adder : adders)
		adder.join();
	Commit();
	Frame();
	const uint32_t total = adder_count * per_adder;
	for (int slot = 0; slot < 2; ++slot) {
		SCOPED_TRACE(slot ? "static" : "dynamic");
		EXPECT_EQ(decorators[slot]->GetPendingInstanceCount(), 0u);
		EXPECT_EQ(decorators[slot]->GetDecoratorRenderable()->GetInstanceCount(), total);
		EXPECT_EQ(frames->camera[slot], total);
		for (int pass = 0; pass < shadow_passes; ++pass)
			EXPECT_EQ(frames->shadow[slot][pass].load(), total);
	}
}

// A tree out of date met by many callers at once is built once, by one of them, and each caller
// sees all of it.
TEST(DecoratorRenderableThreads, AnOutOfDateTreeMetByManyCallers) {
	for (int round = 0; round < 20; ++round) {
		shared_ptr<DecoratorRenderable> renderable(new DecoratorRenderable);
		renderable->SetGeometry(test::RecordedGeometry(0.1f));
		renderable->SetDecimate(false);
		std::vector<Matrix4> matrices;
		for (int i = 0; i < 2000; ++i)
			matrices.push_back(Matrix4::TranslationMatrix(Vector3(float(i % 40), 0, float(10 + i / 40))));
		renderable->AddInstances(matrices.data(), uint32_t(matrices.size()));
		std::atomic<int> ready{0};
		std::atomic<uint32_t> wrong{0};
		std::vector<std::thread> callers;
		for (int c = 0; c < 6; ++c)
			callers.emplace_back([&, c] {
				ready.fetch_add(1);
				while (ready.load() < 6) {
				}
				if (c % 2) {
					if (!renderable->IsVisible(kEverywhere))
						wrong.fetch_add(1);
				} else if (test::GatheredCount(*renderable, kEverywhere, Matrix4::Identity,
				                               c == 2 ? render::IRenderable::ContextShadow
				                                      : render::IRenderable::ContextDefault) != 2000) {
					wrong.fetch_add(1);
				}
			});
		for (std::thread &caller : callers)
			caller.join();
		EXPECT_EQ(wrong.load(), 0u);
	}
}

// The geometry's conversion writes its box on a worker and then marks it ready, while the tree is
// built and gathered: the box is read only once it is ready.
TEST(DecoratorRenderableThreads, AGeometryConvertedWhileTheTreeIsBuilt) {
	for (int round = 0; round < 20; ++round) {
		render::sGeometry geometry(new render::Geometry("converting"));
		shared_ptr<DecoratorRenderable> renderable(new DecoratorRenderable);
		renderable->SetGeometry(geometry);
		renderable->SetDecimate(false);
		std::vector<Matrix4> matrices;
		for (int i = 0; i < 500; ++i)
			matrices.push_back(Matrix4::TranslationMatrix(Vector3(float(i % 25), 0, float(10 + i / 25))));
		std::atomic<bool> go{false};
		std::thread conversion([&] {
			while (!go.load()) {
			}
			const render::sGeometry made = test::RecordedGeometry(0.1f);
			geometry->materials = made->materials;
			geometry->display_lists = made->display_lists;
			geometry->bounds = made->bounds;
			geometry->SetReady();
		});
		go = true;
		for (int pass = 0; pass < 4; ++pass) {
			renderable->AddInstances(matrices.data() + pass * 125, 125);
			renderable->IsVisible(kEverywhere);
			// Drawn only once ready: the display lists are read after the ready state.
			EXPECT_LE(test::GatheredCount(*renderable, kEverywhere, Matrix4::Identity), 125u * (pass + 1));
		}
		conversion.join();
		EXPECT_EQ(test::GatheredCount(*renderable, kEverywhere, Matrix4::Identity), 500u);
	}
}

} // namespace
} // namespace vx::core
