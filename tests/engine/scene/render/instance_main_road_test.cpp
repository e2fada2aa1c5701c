// Instances and targets seen through real pixels, before the renderable system exists: a document
// instantiated under a node at (0, 0, 5) places its root where that node is, so that a unit cube
// on the root fills the centre of a camera at the origin; disabled, the instance takes it away. A
// camera turned by a Target towards a cube off to the side brings that cube to the centre while
// its own local values stay as set. Each object's own renderable is drawn from the camera node's
// world matrix in the constant pass and read back from the compose target.
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/scene/camera.h"
#include "engine/scene/instance.h"
#include "engine/scene/node.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "engine/scene/target.h"
#include "engine/scene/transform.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/geometry_document_support.h"
#include "tests/engine/render_system/cube_scene.h"
#include "tests/engine/scene/scene_documents.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace vx::core {
namespace {

using render::test::CubeScene;
using render::test::kCubeSceneSide;

const Color kBackground(0, 0, 1, 1);
// The ambient of an Environment of (0.125, 0.25, 0.5) at intensity 2.
const Color kAmbient(0.25f, 0.5f, 1, 1);
const Vector2 kSquare(1, 1);
const uint8_t kLitCube[3] = {51, 102, 204};
const uint8_t kBackgroundBytes[4] = {0, 0, 255, 255};

class InstanceMainRoad : public ::testing::Test {
protected:
	void SetUp() override {
		vx::test::RegisterCoreDocumentTypesOnce();
		memory = new io::Memory;
		filesystem.Mount(memory.get(), "@docs/");
		SetFilesystem(&filesystem);
		ASSERT_TRUE(vx::test::WriteSceneDocument("@docs/box.xml", {{1, "A"}, {2, "B", Vector3(0, 1, 0), 1}}));
		ASSERT_TRUE(renderer.Open());
		Plus plus;
		shared_ptr<Geometry> made(plus.CreateCube(1, 1, 1, "@core/materials/default.mat"));
		cube = made ? renderer.system->CreateGeometry(made.get()) : nullptr;
		ASSERT_TRUE(cube && cube->IsReady());
		scene = new Scene;
		scene->SetupCoreSystemsAndComponents(renderer.system.get());
		eye = new Node("eye");
		eye->AddComponent(new Transform);
		camera = new Camera;
		eye->AddComponent(camera.get());
		scene->AddNode(eye.get());
		scene->SetCurrentCamera(eye.get());
	}
	void TearDown() override {
		scene->Dispose();
		scene.reset();
		camera.reset();
		eye.reset();
		cube.reset();
		renderer.Close();
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}

	// Every object of the scene drawn from the current camera.
	Picture Draw() {
		gpu::Renderer *gpu = renderer.renderer.get();
		render::RenderSystem *system = renderer.system.get();
		gpu->SetRenderTarget(system->GetComposeRenderTarget());
		gpu->SetViewport(fRect(0, 0, kCubeSceneSide, kCubeSceneSide));
		gpu->SetDefaultStates();
		gpu->Clear(kBackground, 1, gpu::Renderer::ClearAll);
		const Matrix4 view = scene->GetCurrentCamera()->GetTransform()->GetWorld();
		system->SetView(view, camera->GetProjectionMatrix(kSquare));
		system->SetAmbientColor(kAmbient);
		render::PrimitiveLists lists;
		const FrustumPlanes &planes = system->GetFrustumPlanes();
		for (Node *node : scene->GetNodes()) {
			auto *object = static_cast<Object *>(node->GetCachedComponent(Node::ObjectSlot));
			render::IRenderable *renderable = object ? object->GetRenderable() : nullptr;
			if (renderable && renderable->IsVisible(planes))
				renderable->GetRenderPrimitives(planes, view, planes, view, lists, render::IRenderable::ContextDefault);
		}
		const vector<render::RenderPrimitive> &opaque = lists.primitives[render::RenderPass::Opaque];
		render::RenderPass pass;
		pass.pass = render::RenderPass::Opaque;
		pass.shader = render::RenderPass::FS_Constant;
		render::DrawRenderPrimitives(system, opaque.data(), opaque.size(), pass);
		lists.Clear();
		gpu->SetShader(nullptr);
		gpu->SetRenderTarget(nullptr);
		Picture picture;
		gpu->CaptureTexture(system->GetComposeTexture(0), picture);
		return picture;
	}

	// A node holding the cube.
	Node *AddCube(const char *name, const Vector3 &position) {
		auto *node = new Node(name);
		node->AddComponent(new Transform(position));
		auto *object = new Object;
		node->AddComponent(object);
		object->SetGeometry(cube);
		scene->AddNode(node);
		return node;
	}

	static const uint8_t *Pixel(const Picture &picture, int x, int y) {
		return picture.GetPixelAddress(x, kCubeSceneSide - 1 - y);
	}
	static void ExpectLit(const Picture &picture, int x, int y) {
		const uint8_t *p = Pixel(picture, x, y);
		for (int c = 0; c < 3; ++c)
			EXPECT_LE(std::abs(int(p[c]) - int(kLitCube[c])), 2) << "channel " << c << " at " << x << ", " << y;
	}
	static void ExpectBackground(const Picture &picture, int x, int y) {
		EXPECT_EQ(std::memcmp(Pixel(picture, x, y), kBackgroundBytes, 4), 0) << "at " << x << ", " << y;
	}

	vx::test::RecordedLog log;
	io::Filesystem filesystem;
	shared_ptr<io::Memory> memory;
	vx::test::InstalledSceneReader installed;
	CubeScene renderer;
	render::sGeometry cube;
	shared_ptr<Scene> scene;
	shared_ptr<Node> eye;
	shared_ptr<Camera> camera;
};

TEST_F(InstanceMainRoad, TheInstancedRootIsDrawnWhereItsNodeIs) {
	auto *n = new Node("N");
	n->AddComponent(new Transform(Vector3(0, 0, 5)));
	auto *instance = new Instance;
	instance->SetPath("@docs/box.xml");
	n->AddComponent(instance);
	scene->AddNode(n);
	scene->UpdateAndCommitWaitAll();
	ASSERT_EQ(instance->GetState(), Ready);
	Node *a = n->GetNode("A", n);
	ASSERT_NE(a, nullptr);
	// The cube joins the instanced root here rather than through the document, which would need the
	// cube as a geometry file loaded by name through the process's render system.
	auto *object = new Object;
	a->AddComponent(object);
	object->SetGeometry(cube);
	scene->UpdateAndCommitWaitAll();
	shared_array_list<Node *> children;
	EXPECT_EQ(n->GetNodes(children), 2u);
	const Picture shown = Draw();
	ExpectLit(shown, 32, 32);
	ExpectBackground(shown, 0, 0);

	instance->SetEnabled(false);
	scene->UpdateAndCommitWaitAll();
	scene->UpdateAndCommitWaitAll();
	ExpectBackground(Draw(), 32, 32);
	for (const std::string &line : log.Take("error")) {
		EXPECT_EQ(line.find("Instance"), std::string::npos) << line;
		EXPECT_EQ(line.find("DocumentReaderFromPath"), std::string::npos) << line;
	}
}

TEST_F(InstanceMainRoad, ATargetTurnsTheCameraTowardsTheCube) {
	Node *aside = AddCube("aside", Vector3(0.75f, 0, 5));
	scene->UpdateAndCommitWaitAll();
	const Picture before = Draw();
	ExpectBackground(before, 32, 32);
	ExpectLit(before, 47, 32);

	auto *target = new Target;
	eye->AddComponent(target);
	target->SetTarget(aside);
	scene->UpdateAndCommitWaitAll();
	const Picture turned = Draw();
	ExpectLit(turned, 32, 32);
	ExpectBackground(turned, 47, 32);
	EXPECT_EQ(eye->GetTransform()->GetRotation(), Vector3::Zero) << "the camera's local values stay as set";
	EXPECT_EQ(eye->GetTransform()->GetPosition(), Vector3::Zero);
}

} // namespace
} // namespace vx::core
