// The dynamic culling's shortcuts to the objects' world matrices and geometries answer as the
// objects' renderables do, frame after frame, through moves, geometry swaps, skeletons, a lost
// Transform and new members; a change the shortcuts cannot follow makes the culling ask the
// renderables until the next frame takes them again.
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_primitive.h"
#include "engine/render_system/render_system.h"
#include "engine/render_system/surface_shader.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/rendering/frame_renderer.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/rendering/renderable_system.h"
#include "engine/scene/rendering/simple_culling_system.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "tests/engine/scene/culling_doubles.h"
#include "tests/engine/scene/scene_doubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::core {
namespace {

using test::BoxVolume;

// A ready geometry of one display list drawn in the opaque pass, without GPU buffers.
render::sGeometry DrawnGeometry(float half) {
	shared_ptr<render::SurfaceShader> surface(new render::SurfaceShader(string("surface")));
	surface->SetReady();
	shared_ptr<render::Material> material(new render::Material(string("material")));
	material->SetSurfaceShader(surface);
	render::sGeometry geometry(new render::Geometry("drawn"));
	geometry->bounds = MinMax(Vector3(-half, -half, -half), Vector3(half, half, half));
	geometry->materials.resize(1);
	geometry->materials[0] = material;
	geometry->display_lists.resize(1);
	geometry->display_lists[0].index_count = 36;
	geometry->display_lists[0].bounds = geometry->bounds;
	geometry->display_lists[0].material = material;
	geometry->SetReady();
	return geometry;
}

// The records as text: picking id and translation.
std::vector<std::string> Records(const render::PrimitiveLists &lists) {
	std::vector<std::string> records;
	for (const render::RenderPrimitive &p : lists.primitives[render::RenderPass::Opaque])
		records.push_back(std::to_string(p.picking_id) + "@" + std::to_string(p.world.e[3]) + "," +
		                  std::to_string(p.world.e[7]) + "," + std::to_string(p.world.e[11]));
	return records;
}

// What asking each member gives, in member order.
std::vector<std::string> Asked(const SimpleCullingSystem &culling, const FrustumPlanes &planes) {
	render::PrimitiveLists lists;
	for (const RenderableMembers::Entry &entry : culling.GetMembers().GetEntries())
		if (entry.renderable && entry.renderable->IsVisible(planes))
			entry.renderable->GetRenderPrimitives(planes, Matrix4::Identity, planes, Matrix4::Identity, lists,
			                                      render::IRenderable::ContextDefault);
	std::vector<std::string> records = Records(lists);
	lists.Clear();
	return records;
}

std::vector<std::string> Culled(SimpleCullingSystem &culling, const FrustumPlanes &planes) {
	render::PrimitiveLists lists;
	culling.GetRenderPrimitives(planes, Matrix4::Identity, planes, Matrix4::Identity, lists,
	                            render::IRenderable::ContextDefault);
	std::vector<std::string> records = Records(lists);
	lists.Clear();
	return records;
}

class CullingShortcuts : public ::testing::Test {
protected:
	void SetUp() override {
		scene = new Scene;
		scene->AddSystem(shared_ptr<SceneSystem>(new TransformSystem));
		system = new RenderableSystem(render_system.get(), false);
		system->SetFrameRenderer(nothing.get());
		scene->AddSystem(system.get());
		shared_ptr<Node> eye(new Node("eye"));
		eye->AddComponent(new Transform);
		eye->AddComponent(new Camera);
		scene->AddNode(eye.get());
		scene->SetCurrentCamera(eye.get());
		for (int i = 0; i < 40; ++i)
			objects.push_back(AddObject(Vector3(float(i), 0, 0)));
		Commit();
	}
	void TearDown() override { scene->Dispose(); }

	Object *AddObject(const Vector3 &at) {
		shared_ptr<Node> node(new Node);
		node->AddComponent(new Transform(at));
		auto *object = new Object;
		object->SetGeometry(small);
		node->AddComponent(object);
		scene->AddNode(node.get());
		return object;
	}
	// The frame's two halves: the update takes the shortcuts, the commit applies changes.
	void Update() {
		scene->Update();
		scene->WaitUpdate();
	}
	void Commit() {
		scene->Commit();
		scene->WaitCommit();
	}
	// The culling answers as the members do, for volumes over several ranges.
	void ExpectSameAnswers(const char *when) {
		SCOPED_TRACE(when);
		SimpleCullingSystem &culling = *system->GetSimpleCullingSystem();
		const FrustumPlanes volumes[] = {BoxVolume(Vector3(-0.5f, -1, -1), Vector3(9.6f, 1, 1)),
		                                 BoxVolume(Vector3(20.5f, -1, -1), Vector3(100, 5, 5)),
		                                 BoxVolume(Vector3(-100, -100, -100), Vector3(100, 100, 100))};
		for (const FrustumPlanes &planes : volumes) {
			const std::vector<std::string> asked = Asked(culling, planes);
			EXPECT_FALSE(asked.empty());
			EXPECT_EQ(Culled(culling, planes), asked);
		}
	}

	struct DrawsNothing : IFrameRenderer {
		void RenderFrame(render::RenderSystem &, render::LightSystem *, Node *,
		                 const shared_array_list<render::IRenderable *> &) override {}
	};
	shared_ptr<DrawsNothing> nothing{new DrawsNothing};
	shared_ptr<render::RenderSystem> render_system{new render::RenderSystem};
	shared_ptr<Scene> scene;
	shared_ptr<RenderableSystem> system;
	render::sGeometry small = DrawnGeometry(0.25f), large = DrawnGeometry(3);
	std::vector<Object *> objects;
};

TEST_F(CullingShortcuts, TheyAnswerAsTheRenderablesDo) {
	SimpleCullingSystem &culling = *system->GetSimpleCullingSystem();
	EXPECT_FALSE(culling.HasShortcuts()) << "the first commit added the members after the frame took them";
	Update();
	EXPECT_TRUE(culling.HasShortcuts());
	ExpectSameAnswers("first frame");
	Commit();

	// Moves wait in the transform system's queue: the shortcuts stay and read the new matrices.
	objects[3]->GetNode()->GetTransform()->SetPosition(Vector3(30, 0, 0));
	objects[35]->GetNode()->GetTransform()->SetPosition(Vector3(2, 0, 0));
	Update();
	Commit();
	EXPECT_TRUE(culling.HasShortcuts());
	ExpectSameAnswers("moved");

	// A geometry swapped at the commit, a skeleton, a Transform taken away, new members: the
	// culling asks the renderables until the next frame takes its shortcuts again.
	objects[12]->SetGeometry(large);
	objects[5]->AllocateSkeleton(2);
	objects[7]->GetNode()->RemoveComponent(objects[7]->GetNode()->GetTransform());
	for (int i = 0; i < 600; ++i)
		objects.push_back(AddObject(Vector3(float(i % 50), float(i / 50) * 0.01f, 0)));
	Update();
	Commit();
	EXPECT_FALSE(culling.HasShortcuts());
	ExpectSameAnswers("changed, before the next frame");
	Update();
	EXPECT_TRUE(culling.HasShortcuts());
	ExpectSameAnswers("changed");
	Commit();

	// A skeleton freed between frames, outside any queue.
	objects[5]->FreeSkeleton();
	EXPECT_FALSE(culling.HasShortcuts());
	ExpectSameAnswers("skeleton freed");

	// A node removed: its object leaves the culling.
	shared_ptr<Node> removed(objects[20]->GetNode());
	scene->RemoveNode(removed.get());
	Update();
	Commit();
	Update();
	EXPECT_TRUE(culling.HasShortcuts());
	ExpectSameAnswers("removed");
	Commit();
}

} // namespace
} // namespace vx::core
