// A scene saved and loaded again draws the same picture: a camera node, an Environment, a linear
// light, four cubes whose geometry is loaded from a geometry file by name (a static root, a
// disabled one, the root's child, one with a skeleton bound to the root and the child), a node
// left out of documents and a node reference at scene level and on a node. It is saved to an XML,
// a JSON and a binary file and to an object, each loaded into a fresh scene through the render
// system, and the frame drawn from the loaded scene equals the original's byte for byte.
#include "engine/document/serialized_object.h"
#include "engine/geometry/geometry_document.h"
#include "engine/io/memory_driver.h"
#include "engine/reflection/type_registration.h"
#include "engine/render_system/render_geometry.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/cameras_and_lights/environment.h"
#include "engine/scene/cameras_and_lights/light.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/scene.h"
#include "engine/scene/documents/scene_deserialization_context.h"
#include "engine/scene/transforms/transform.h"
#include "tests/engine/scene/render/scene_render_fixture.h"
#include "tests/engine/scene/scene_documents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vx::core {
namespace {

using render::test::kCubeSceneSide;
using render::test::PixelAt;
using render::test::Rgba;

const char *kCubePath = "@docs/cube.json";
const Rgba kBackground = {0, 0, 255, 255};

// A component that points at a node, on a node or at scene level.
class Pointer : public Component {
public:
	Pointer() : Component("test::Pointer") {}
	const string &GetAspect() const override {
		static const string aspect("Pointer");
		return aspect;
	}
	shared_ptr<Node> target;
};

Component *MakePointer() { return new Pointer; }

Pointer *PointerOf(const shared_array_list<Component *> &components) {
	for (Component *component : components)
		if (component->GetAspect() == "Pointer")
			return static_cast<Pointer *>(component);
	return nullptr;
}

Node *Named(const Scene &scene, const char *name) {
	for (Node *node : scene.GetNodes())
		if (node->GetName() == name)
			return node;
	return nullptr;
}

bool SamePixels(const Picture &a, const Picture &b) {
	if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetWidth() == 0)
		return false;
	for (uint32_t y = 0; y < a.GetHeight(); ++y)
		if (std::memcmp(a.GetPixelAddress(0, y), b.GetPixelAddress(0, y), a.GetWidth() * 4) != 0)
			return false;
	return true;
}

class SceneDocumentMainRoad : public test::SceneRenderFixture {
protected:
	void SetUp() override {
		SceneRenderFixture::SetUp();
		static std::once_flag once;
		std::call_once(once, [] {
			ReflectClass<Pointer>(GetTypeRegistry(), "test::Pointer")
			    .Base<Component>()
			    .Field("Target", &Pointer::target, shared_ptr<Node>());
		});
		installed.factory.Register("test::Pointer", "Pointer", MakePointer, SceneCompatibleComponent, true);
		docs = new io::Memory;
		filesystem.Mount(docs.get(), "@docs/");
		OpenRenderer(0);
		if (HasFatalFailure())
			return;
		// The cube as a geometry file, loaded by name through the render system's cache.
		shared_ptr<Geometry> data = UnitCubeData();
		ASSERT_TRUE(data && SaveCoreGeometry(kCubePath, data.get()));
		from_file = renderer.system->LoadGeometry(kCubePath);
		ASSERT_TRUE(from_file);
		while (!from_file->IsReady() && !from_file->IsFailed())
			future<void>().wait_for(1);
		ASSERT_FALSE(from_file->IsFailed());
	}
	void ReleaseScene() override {
		for (const shared_ptr<Scene> &scene : scenes)
			scene->Dispose();
		scenes.clear();
		from_file.reset();
	}

	std::vector<std::string> Problems() {
		std::vector<std::string> found;
		for (std::string &line : log.Take())
			if (!line.starts_with("debug|"))
				found.push_back(std::move(line));
		return found;
	}

	Scene &NewScene() {
		scenes.emplace_back(new Scene);
		scenes.back()->SetupCoreSystemsAndComponents(renderer.system.get());
		return *scenes.back();
	}

	Scene &Original() {
		Scene &scene = NewScene();
		std::vector<shared_ptr<Node>> held;
		auto node = [&](const char *name, const Vector3 &position, const Vector3 &rotation = Vector3::Zero) {
			held.emplace_back(new Node(name));
			held.back()->AddComponent(new Transform(position, rotation));
			return held.back().get();
		};
		auto cube = [&](const char *name, const Vector3 &position) {
			Node *n = node(name, position);
			auto *object = new Object;
			object->SetGeometry(from_file);
			n->AddComponent(object);
			return n;
		};
		auto *environment = new Environment;
		environment->SetBackgroundColor(Color(0, 0, 1, 1));
		environment->SetAmbientColor(Color(0.125f, 0.25f, 0.5f, 1));
		environment->SetAmbientIntensity(1);
		scene.AddComponent(environment);

		Node *eye = node("eye", Vector3::Zero);
		eye->AddComponent(new Camera);
		// Turned about Y so that the cubes' faces are lit unevenly.
		Node *sun = node("sun", Vector3::Zero, Vector3(0.4f, 1.0471976f, 0));
		auto *light = new Light;
		light->SetModel(Light::Model_Linear);
		light->SetDiffuseColor(Color(1, 0.75f, 0.5f, 1));
		sun->AddComponent(light);
		Node *root = cube("root", Vector3(-1.2f, 0.8f, 8));
		root->SetIsStatic(true);
		Node *off = cube("off", Vector3(0, 0, 8));
		off->SetEnabled(false);
		Node *child = cube("child", Vector3(2.4f, 0, 0));
		child->GetTransform()->SetParent(root);
		Node *skinned = cube("skinned", Vector3(0, -1, 8));
		auto *skin = static_cast<Object *>(skinned->GetComponent("Object"));
		EXPECT_TRUE(skin->AllocateSkeleton(2));
		skin->BindBone(0, root);
		skin->BindBone(1, child);
		// Left out of documents: nothing of it may show, or the pictures could not agree.
		Node *hidden = node("hidden", Vector3(0, 1, 7));
		hidden->SetDoNotSerialize(true);
		auto *on_node = new Pointer;
		on_node->target = child;
		eye->AddComponent(on_node);
		auto *at_scene = new Pointer;
		at_scene->target = skinned;
		scene.AddComponent(at_scene);
		for (Node *each : {eye, sun, root, off, child, skinned, hidden})
			scene.AddNode(each);
		scene.SetCurrentCamera(eye);
		scene.UpdateAndCommitWaitAll();
		return scene;
	}

	// One frame of the scene presented to the test's target, read back.
	Picture Frame(Scene &scene) {
		OnRenderer([&] { target->Begin(); });
		scene.Update();
		scene.WaitUpdate();
		scene.Commit();
		scene.WaitCommit();
		Picture picture;
		OnRenderer([&] { picture = target->End(); });
		return picture;
	}

	vx::test::InstalledSceneReader installed;
	shared_ptr<io::Memory> docs;
	render::sGeometry from_file;
	std::vector<shared_ptr<Scene>> scenes;
};

TEST_F(SceneDocumentMainRoad, ALoadedSceneDrawsTheSavedPicture) {
	if (HasFatalFailure())
		return;
	Scene &original = Original();
	const Picture drawn = Frame(original);
	// The picture shows the cubes (not the disabled one at the centre) over the background.
	EXPECT_EQ(PixelAt(drawn, 32, 32), kBackground);
	EXPECT_EQ(PixelAt(drawn, 0, 0), kBackground);
	int lit = 0;
	for (int y = 0; y < kCubeSceneSide; ++y)
		for (int x = 0; x < kCubeSceneSide; ++x)
			lit += PixelAt(drawn, x, y) != kBackground;
	EXPECT_GT(lit, 100) << "the cubes are drawn";

	const char *places[] = {"@docs/scene.xml", "@docs/scene.json", "@docs/scene.bin", nullptr};
	for (const char *place : places) {
		SCOPED_TRACE(place ? place : "object");
		SceneSerializationContext save(renderer.system.get());
		SceneDeserializationContext load(renderer.system.get());
		Scene &loaded = NewScene();
		std::unique_ptr<SerializedObject> object;
		if (place) {
			ASSERT_TRUE(original.Save(place, &save));
			ASSERT_TRUE(loaded.Load(place, &load));
		} else {
			object.reset(original.SaveToObject(&save));
			ASSERT_NE(object, nullptr);
			ASSERT_TRUE(loaded.LoadFromObject(object.get(), &load));
		}
		EXPECT_FALSE(loaded.IsReady()) << "a load only queues";
		loaded.UpdateAndCommitWaitAll();
		EXPECT_TRUE(loaded.IsReady());

		std::vector<std::string> names;
		uint32_t uid = 1;
		for (Node *node : loaded.GetNodes()) {
			names.push_back(node->GetName().text());
			EXPECT_EQ(node->GetUid(), uid++) << node->GetName().text();
		}
		EXPECT_EQ(names, (std::vector<std::string>{"eye", "sun", "root", "off", "child", "skinned"}));
		Node *eye = Named(loaded, "eye"), *root = Named(loaded, "root"), *child = Named(loaded, "child");
		ASSERT_TRUE(eye && root && child);
		EXPECT_EQ(loaded.GetCurrentCamera(), eye);
		EXPECT_TRUE(root->GetIsStatic());
		EXPECT_FALSE(Named(loaded, "off")->GetEnabled());
		EXPECT_EQ(child->GetTransform()->GetParent(), root);
		auto *skin = static_cast<Object *>(Named(loaded, "skinned")->GetComponent("Object"));
		ASSERT_NE(skin, nullptr);
		EXPECT_EQ(skin->GetGeometry(), from_file) << "the geometry comes back by name through the cache";
		ASSERT_EQ(skin->GetBoneCount(), 2u);
		EXPECT_EQ(skin->GetBone(0), root);
		EXPECT_EQ(skin->GetBone(1), child);
		Pointer *on_node = PointerOf(eye->GetComponents());
		ASSERT_NE(on_node, nullptr);
		EXPECT_EQ(on_node->target.get(), child);
		Pointer *at_scene = PointerOf(loaded.GetComponents());
		ASSERT_NE(at_scene, nullptr);
		EXPECT_EQ(at_scene->target.get(), Named(loaded, "skinned"));
		auto *light = static_cast<Light *>(Named(loaded, "sun")->GetComponent("Light"));
		ASSERT_NE(light, nullptr);
		EXPECT_EQ(light->GetModel(), Light::Model_Linear);

		const Picture again = Frame(loaded);
		EXPECT_TRUE(SamePixels(drawn, again)) << "the loaded scene's frame differs from the original's";
		EXPECT_EQ(Problems(), std::vector<std::string>());
	}
}

// A document naming a geometry file that is gone loads its nodes with empty objects; the frame
// shows the background alone, without a crash.
TEST_F(SceneDocumentMainRoad, AGeometryFileThatIsGoneLeavesItsObjectEmpty) {
	if (HasFatalFailure())
		return;
	Scene &original = Original();
	SceneSerializationContext save(renderer.system.get());
	ASSERT_TRUE(original.Save("@docs/scene.json", &save));
	std::string text = filesystem.FileToString(string("@docs/scene.json")).c_str();
	for (size_t at = text.find(kCubePath); at != std::string::npos; at = text.find(kCubePath, at))
		text.replace(at, std::strlen(kCubePath), "@docs/gone.json");
	ASSERT_TRUE(filesystem.FileSave(string("@docs/broken.json"), text.data(), text.size()));

	Scene &loaded = NewScene();
	SceneDeserializationContext load(renderer.system.get());
	const bool answer = loaded.Load("@docs/broken.json", &load);
	loaded.UpdateAndCommitWaitAll();
	EXPECT_EQ(loaded.GetNodes().size(), 6u);
	// The name was read; the render system finds no file by it and hands back no geometry.
	EXPECT_TRUE(answer);
	for (const char *name : {"root", "child", "skinned"}) {
		auto *object = static_cast<Object *>(Named(loaded, name)->GetComponent("Object"));
		ASSERT_NE(object, nullptr) << name;
		EXPECT_EQ(object->GetGeometry(), nullptr) << name;
	}
	EXPECT_EQ(Named(loaded, "child")->GetTransform()->GetParent(), Named(loaded, "root"));
	const Picture drawn = Frame(loaded);
	EXPECT_EQ(PixelAt(drawn, 0, 0), kBackground);
	for (int y = 0; y < kCubeSceneSide; ++y)
		for (int x = 0; x < kCubeSceneSide; ++x)
			ASSERT_EQ(PixelAt(drawn, x, y), kBackground) << "at " << x << ", " << y;
}

} // namespace
} // namespace vx::core
