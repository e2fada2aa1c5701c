// Scene documents: a scene saved to each form and loaded into a fresh scene comes back with the
// same nodes, fields, components, links, bones, node references and camera, under fresh uids;
// node selections; damaged and hostile documents; the contexts; files that are not files; a full
// disk; saving while frames run on another thread.
#include "engine/document/document_factory.h"
#include "engine/document/document_reader.h"
#include "engine/document/document_writer.h"
#include "engine/document/serialized_object.h"
#include "engine/io/cfile.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/type_registration.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/cameras_and_lights/environment.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/documents/scene_deserialization_context.h"
#include "engine/scene/terrain/terrain.h"
#include "engine/scene/terrain/terrain_renderable.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/io/memory_files.h"
#include "tests/engine/scene/scene_documents.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vx::core {
namespace {

using vx::test::HandNode;

// A component that points at a node, on a node or at scene level.
class Linker : public Component {
public:
	Linker() : Component("test::Linker") {}
	const string &GetAspect() const override {
		static const string aspect("Linker");
		return aspect;
	}
	shared_ptr<Node> target;
};

Component *MakeLinker() { return new Linker; }

Linker *LinkerOf(const shared_array_list<Component *> &components) {
	for (Component *component : components)
		if (component->GetAspect() == "Linker")
			return static_cast<Linker *>(component);
	return nullptr;
}

std::vector<std::string> Names(const Scene &scene) {
	std::vector<std::string> names;
	for (Node *node : scene.GetNodes())
		names.push_back(node->GetName().text());
	return names;
}

Node *Named(const Scene &scene, const char *name) {
	for (Node *node : scene.GetNodes())
		if (node->GetName() == name)
			return node;
	return nullptr;
}

class SceneDocumentTest : public ::testing::Test {
protected:
	void SetUp() override {
		static std::once_flag once;
		std::call_once(once, [] {
			ReflectClass<Linker>(GetTypeRegistry(), "test::Linker")
			    .Base<Component>()
			    .Field("Target", &Linker::target, shared_ptr<Node>());
		});
		installed.factory.Register("test::Linker", "Linker", MakeLinker, SceneCompatibleComponent, true);
		SetTaskSystem(&tasks);
	}
	void TearDown() override {
		for (const shared_ptr<Scene> &scene : scenes)
			scene->Dispose();
		SetTaskSystem(nullptr);
	}

	Scene &NewScene() {
		scenes.emplace_back(new Scene);
		scenes.back()->SetupCoreSystemsAndComponents(nullptr);
		return *scenes.back();
	}
	static void Frame(Scene &scene) { scene.UpdateAndCommitWaitAll(); }
	// The warnings logged since the last look, but for the frames of scenes without a camera.
	std::vector<std::string> Warnings() {
		std::vector<std::string> warnings;
		for (std::string &line : log.Take("warn"))
			if (line != "warn|No camera in scene")
				warnings.push_back(std::move(line));
		return warnings;
	}

	// The scene of the round trip: a camera, a static root with an object, a disabled node, a
	// child, an object with two bones, a node left out of documents with a child of its own, node
	// references forward in the document from a node and from the scene.
	Scene &Original() {
		Scene &scene = NewScene();
		// Held until the scene has them: a link or bone made meanwhile takes a reference and drops it.
		std::vector<shared_ptr<Node>> held_nodes;
		auto node = [&](const char *name, const Vector3 &position = Vector3::Zero) {
			held_nodes.emplace_back(new Node(name));
			held_nodes.back()->AddComponent(new Transform(position));
			return held_nodes.back().get();
		};
		Node *eye = node("eye", Vector3(0, 0, -3));
		eye->AddComponent(new Camera);
		Node *root = node("static", Vector3(1, 2, 3));
		root->SetIsStatic(true);
		root->AddComponent(new Object);
		Node *off = node("off");
		off->SetEnabled(false);
		Node *child = node("child", Vector3(0, 1, 0));
		child->GetTransform()->SetParent(root);
		Node *skinned = node("skinned");
		auto *skin = new Object;
		skinned->AddComponent(skin);
		EXPECT_TRUE(skin->AllocateSkeleton(3));
		skin->BindBone(0, root);
		skin->BindBone(2, child);
		Node *hidden = node("hidden");
		hidden->SetDoNotSerialize(true);
		Node *orphan = node("orphan");
		orphan->GetTransform()->SetParent(hidden);
		Node *holder = node("holder");
		auto *held = new Linker;
		holder->AddComponent(held);
		Node *late = node("late");
		held->target = late;
		auto *scene_linker = new Linker;
		scene_linker->target = late;
		scene.AddComponent(new Environment);
		scene.AddComponent(scene_linker);
		for (Node *each : {eye, root, off, child, skinned, hidden, orphan, holder, late})
			scene.AddNode(each);
		scene.SetCurrentCamera(eye);
		Frame(scene);
		return scene;
	}

	vx::test::RecordedLog log;
	vx::test::MemoryFiles files;
	vx::test::InstalledSceneReader installed;
	task_system tasks;
	std::vector<shared_ptr<Scene>> scenes;
};

// Saved to a file of each form or to an object, then loaded into a fresh scene.
TEST_F(SceneDocumentTest, RoundTripsThroughEachForm) {
	const char *places[] = {"scene.xml", "scene.json", "scene.bin", nullptr};
	for (const char *place : places) {
		SCOPED_TRACE(place ? place : "object");
		Scene &original = Original();
		SceneSerializationContext save(nullptr);
		SceneDeserializationContext load(nullptr);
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
		EXPECT_TRUE(loaded.GetNodes().empty()) << "a load only queues";
		EXPECT_FALSE(loaded.IsReady());
		Frame(loaded);
		EXPECT_EQ(loaded.loading.load(), 0u);

		const std::vector<std::string> expected = {"eye",     "static", "off",    "child",
		                                           "skinned", "orphan", "holder", "late"};
		ASSERT_EQ(Names(loaded), expected);
		uint32_t uid = 1;
		for (Node *node : loaded.GetNodes())
			EXPECT_EQ(node->GetUid(), uid++) << node->GetName().text();

		Node *eye = Named(loaded, "eye"), *root = Named(loaded, "static"), *child = Named(loaded, "child");
		EXPECT_EQ(loaded.GetCurrentCamera(), eye);
		EXPECT_NE(eye->GetComponent("Camera"), nullptr);
		EXPECT_TRUE(root->GetIsStatic());
		EXPECT_TRUE(root->GetEnabled());
		EXPECT_FALSE(Named(loaded, "off")->GetEnabled());
		EXPECT_EQ(root->GetTransform()->GetPosition(), Vector3(1, 2, 3));
		EXPECT_EQ(child->GetTransform()->GetParent(), root);
		EXPECT_EQ(child->GetTransform()->GetPosition(), Vector3(0, 1, 0));
		EXPECT_EQ(Named(loaded, "orphan")->GetTransform()->GetParent(), nullptr) << "its parent was not saved";
		EXPECT_EQ(root->GetTransform()->GetParent(), nullptr);

		auto *skin = static_cast<Object *>(Named(loaded, "skinned")->GetComponent("Object"));
		ASSERT_NE(skin, nullptr);
		ASSERT_EQ(skin->GetBoneCount(), 3u) << "up to the highest bound slot";
		EXPECT_EQ(skin->GetBone(0), root);
		EXPECT_EQ(skin->GetBone(1), nullptr);
		EXPECT_EQ(skin->GetBone(2), child);

		Linker *held = LinkerOf(Named(loaded, "holder")->GetComponents());
		ASSERT_NE(held, nullptr);
		EXPECT_EQ(held->target.get(), Named(loaded, "late")) << "a reference forward in the document";
		ASSERT_EQ(loaded.GetComponents().size(), 2u);
		EXPECT_EQ(loaded.GetComponents()[0]->GetAspect(), "Environment");
		Linker *scene_linker = LinkerOf(loaded.GetComponents());
		ASSERT_NE(scene_linker, nullptr);
		EXPECT_EQ(scene_linker->target.get(), Named(loaded, "late")) << "scene-level references resolve too";

		shared_array_list<Node *> made;
		load.GetNodes(made);
		EXPECT_EQ(made.size(), 8u);
		EXPECT_EQ(log.Take("error"), std::vector<std::string>());
	}
}

// The skeleton keeps its slot count and its bones when a slot between bound ones is unbound, in
// every form: only bound slots are written, so the count comes from the highest index.
TEST_F(SceneDocumentTest, BonesKeepTheirSlots) {
	for (const char *path : vx::test::kDocumentPaths) {
		SCOPED_TRACE(path);
		Scene &original = NewScene();
		shared_ptr<Node> held_a(new Node("a")), held_b(new Node("b")), held_s(new Node("s"));
		Node *a = held_a.get(), *b = held_b.get(), *s = held_s.get();
		auto *skin = new Object;
		s->AddComponent(skin);
		ASSERT_TRUE(skin->AllocateSkeleton(3));
		skin->BindBone(0, a);
		skin->BindBone(2, b);
		for (Node *node : {a, b, s})
			original.AddNode(node);
		Frame(original);
		SceneSerializationContext save(nullptr);
		ASSERT_TRUE(original.Save(path, &save));
		Scene &loaded = NewScene();
		SceneDeserializationContext load(nullptr);
		ASSERT_TRUE(loaded.Load(path, &load));
		Frame(loaded);
		auto *read = static_cast<Object *>(Named(loaded, "s")->GetComponent("Object"));
		ASSERT_NE(read, nullptr);
		ASSERT_EQ(read->GetBoneCount(), 3u);
		EXPECT_EQ(read->GetBone(0), Named(loaded, "a"));
		EXPECT_EQ(read->GetBone(1), nullptr);
		EXPECT_EQ(read->GetBone(2), Named(loaded, "b"));
	}
	EXPECT_EQ(Warnings(), std::vector<std::string>{});
}

// A bone index past 65,535 and past the document's own number of bones is refused with a warning:
// one scope cannot claim billions of slots. The other bones are kept.
TEST_F(SceneDocumentTest, BoneIndicesPastTheirReachAreRefused) {
	for (const char *path : vx::test::kDocumentPaths) {
		SCOPED_TRACE(path);
		ASSERT_TRUE(vx::test::WriteHandDocument(path, [](IDocumentWriter &w) {
			bool written = w.EnterScope("Scene") && w.EnterScope("Nodes") && w.EnterScope("Node") &&
			               w.WriteUnsignedInt("Uid", 1) && w.WriteString("Name", "s") && w.EnterScope("Components") &&
			               w.EnterScope("vx::core::Object") && w.ExitScope() && w.ExitScope() && w.ExitScope() &&
			               w.ExitScope();
			written = written && w.EnterScope("Skeletons") && w.EnterScope("Node") && w.WriteUnsignedInt("Uid", 1);
			for (unsigned int index : {65535u, 65536u, 4294967295u})
				written = written && w.EnterScope("Bone") && w.WriteUnsignedInt("Index", index) &&
				          w.WriteUnsignedInt("Uid", 1) && w.ExitScope();
			return written && w.ExitScope() && w.ExitScope() && w.ExitScope();
		}));
		Scene &scene = NewScene();
		SceneDeserializationContext load(nullptr);
		ASSERT_TRUE(scene.Load(path, &load));
		Frame(scene);
		auto *object = static_cast<Object *>(Named(scene, "s")->GetComponent("Object"));
		ASSERT_NE(object, nullptr);
		ASSERT_EQ(object->GetBoneCount(), 65536u);
		EXPECT_EQ(object->GetBone(65535), Named(scene, "s"));
		const std::string in =
		    std::string(" of node 1 in '") + path + "' is past the skeleton's reach: the bone is skipped";
		EXPECT_EQ(Warnings(),
		          (std::vector<std::string>{"warn|Bone index 65536" + in, "warn|Bone index 4294967295" + in}));
	}
}

// A terrain read from a document rebuilds once, from its whole record: its values (the paths)
// arrive before its grouped fields (the resolution), and a rebuild in between would load the
// heightmap at the default resolution and warn about a valid document. In every form.
TEST_F(SceneDocumentTest, ATerrainRebuildsOnceFromItsWholeRecord) {
	files.Put("ground.raw", std::string(64 * 32 * 2, '\x10'));
	for (const char *path : vx::test::kDocumentPaths) {
		SCOPED_TRACE(path);
		Scene &original = NewScene();
		shared_ptr<Node> node(new Node("ground"));
		node->AddComponent(new Transform);
		auto *terrain = new Terrain;
		terrain->SetHeightmapResolution(iVector2(64, 32));
		terrain->SetSize(Vector3(64, 8, 32));
		terrain->SetHeightmap("ground.raw");
		terrain->SetSurfaceShader("terrain.isl");
		node->AddComponent(terrain);
		original.AddNode(node.get());
		Frame(original);
		SceneSerializationContext save(nullptr);
		ASSERT_TRUE(original.Save(path, &save));
		EXPECT_EQ(Warnings(), std::vector<std::string>{});

		Scene &loaded = NewScene();
		SceneDeserializationContext load(nullptr);
		ASSERT_TRUE(loaded.Load(path, &load));
		Frame(loaded);
		EXPECT_EQ(Warnings(), std::vector<std::string>{});
		auto *read = static_cast<Terrain *>(Named(loaded, "ground")->GetComponent("Terrain"));
		ASSERT_NE(read, nullptr);
		EXPECT_EQ(read->GetHeightmapResolution(), iVector2(64, 32));
		EXPECT_TRUE(read->GetTerrainRenderable()->pyramid.IsBuilt());
		EXPECT_EQ(read->GetTerrainRenderable()->local_box, MinMax(Vector3(-32, 0, -16), Vector3(32, 8, 16)));
	}
}

// The save listeners write first, inside "Scene"; the load listeners read it back, except when
// instantiating or when the document is a selection.
TEST_F(SceneDocumentTest, SaveAndLoadListenersSeeTheirScope) {
	Scene &original = NewScene();
	original.AddNode(new Node("n"));
	Frame(original);
	struct Listener {
		void Saved(SceneSerializationState &state) {
			EXPECT_EQ(state.GetScene(), scene);
			EXPECT_NE(state.context, nullptr);
			state.writer->WriteInt("Extra", 42);
		}
		void Loaded(SceneDeserializationState &state) {
			EXPECT_EQ(state.GetScene(), scene);
			state.reader->ReadInt("Extra", extra);
			++calls;
		}
		Scene *scene = nullptr;
		int extra = 0;
		int calls = 0;
	} listener;
	listener.scene = &original;
	original.GetSaveSignal().Connect(&listener, &Listener::Saved);
	SceneSerializationContext save(nullptr);
	ASSERT_TRUE(original.Save("extra.json", &save));

	for (bool instantiating : {false, true}) {
		Scene &loaded = NewScene();
		listener.scene = &loaded;
		listener.calls = 0;
		loaded.GetLoadSignal().Connect(&listener, &Listener::Loaded);
		SceneDeserializationContext load(nullptr, instantiating);
		ASSERT_TRUE(loaded.Load("extra.json", &load));
		EXPECT_EQ(listener.calls, instantiating ? 0 : 1);
		if (!instantiating)
			EXPECT_EQ(listener.extra, 42);
		Frame(loaded);
		EXPECT_EQ(Names(loaded), std::vector<std::string>{"n"});
		loaded.GetLoadSignal().DisconnectInstance(&listener);
	}
}

// A selection holds only its nodes and the links among them; loading it touches neither the
// scene-level components nor the camera.
TEST_F(SceneDocumentTest, SelectionsCarryOnlyTheirNodes) {
	Scene &original = Original();
	shared_array_list<Node *> picked;
	picked.push_back(Named(original, "static"));
	picked.push_back(Named(original, "child"));
	SceneSerializationContext save(nullptr);
	std::unique_ptr<SerializedObject> object(SaveNodeSelectionToObject(picked, &save));
	ASSERT_NE(object, nullptr);

	Scene &loaded = NewScene();
	int loads = 0;
	struct Counter {
		void Loaded(SceneDeserializationState &) { ++*count; }
		int *count;
	} counter{&loads};
	loaded.GetLoadSignal().Connect(&counter, &Counter::Loaded);
	SceneDeserializationContext load(nullptr);
	ASSERT_TRUE(loaded.LoadFromObject(object.get(), &load));
	Frame(loaded);
	EXPECT_EQ(Names(loaded), (std::vector<std::string>{"static", "child"}));
	EXPECT_EQ(Named(loaded, "child")->GetTransform()->GetParent(), Named(loaded, "static"));
	EXPECT_EQ(loaded.GetCurrentCamera(), nullptr);
	EXPECT_TRUE(loaded.GetComponents().empty());
	EXPECT_EQ(loads, 0);
}

// Wrong or missing contexts write and read nothing; objects that are not documents are refused.
TEST_F(SceneDocumentTest, ContextsAndObjectsAreChecked) {
	Scene &scene = Original();
	SerializationContext plain_save;
	DeserializationContext plain_load;
	SceneDeserializationContext load(nullptr);
	SceneSerializationContext save(nullptr);
	EXPECT_FALSE(scene.Save("none.json", nullptr));
	std::unique_ptr<IDocumentWriter> writer(NewDocumentWriter("plain.json", DocumentFormatUnknown));
	EXPECT_FALSE(vx::Serialize(*writer, &scene, TypeOf<Scene>(), &plain_save, nullptr));
	EXPECT_FALSE(writer->Save("plain.json") && files.Get("plain.json").find("Scene") != std::string::npos);
	EXPECT_EQ(files.Get("none.json"), "<missing>");
	EXPECT_EQ(scene.SaveToObject(nullptr), nullptr);
	shared_array_list<Node *> picked;
	picked.push_back(Named(scene, "static"));
	EXPECT_EQ(SaveNodeSelectionToObject(picked, nullptr), nullptr);

	ASSERT_TRUE(scene.Save("good.json", &save));
	Scene &target = NewScene();
	EXPECT_FALSE(target.Load("good.json", nullptr));
	EXPECT_FALSE(
	    vx::Deserialize(*std::unique_ptr<IDocumentReader>(DocumentReaderFromPath("good.json", DocumentFormatUnknown)),
	                    &target, TypeOf<Scene>(), &plain_load, nullptr));
	EXPECT_FALSE(target.Load("missing.json", &load));
	EXPECT_FALSE(target.LoadFromObject(nullptr, &load));
	SerializedObject junk;
	junk.Write("not a document", 14);
	EXPECT_FALSE(target.LoadFromObject(&junk, &load));
	EXPECT_FALSE(target.Load(nullptr, &load));
	EXPECT_FALSE(scene.Save(nullptr, &save));
	EXPECT_EQ(target.loading.load(), 0u);
	Frame(target);
	EXPECT_TRUE(target.GetNodes().empty());
	EXPECT_TRUE(target.GetComponents().empty());
	log.Take();
}

// Hand-written JSON documents, damaged or hostile: what is read, and whether the load says so.
TEST_F(SceneDocumentTest, DamagedDocumentsLoadWhatTheyCan) {
	const struct {
		const char *what;
		const char *text;
		bool result;
		std::vector<std::string> names;
		// "child>parent" links expected after the load.
		std::vector<std::string> links;
	} rows[] = {
	    {"no Scene or Selection", R"({"Other": {"Nodes": {"Node": {"Uid": 1, "Name": "a"}}}})", false, {}, {}},
	    {"an empty scene", R"({"Scene": {}})", true, {}, {}},
	    {"a node without uid",
	     R"({"Scene": {"Nodes": {"Node": {"Name": "a"}, "Node": {"Uid": 2, "Name": "b"}}}})",
	     true,
	     {"b"},
	     {}},
	    {"a uid past 32 bits",
	     R"({"Scene": {"Nodes": {"Node": {"Uid": 4294967297, "Name": "a"}, "Node": {"Uid": 1, "Name": "b"}}}})",
	     false,
	     {"b"},
	     {}},
	    {"a negative uid", R"({"Scene": {"Nodes": {"Node": {"Uid": -1, "Name": "a"}}}})", false, {}, {}},
	    {"a uid that is text", R"({"Scene": {"Nodes": {"Node": {"Uid": "1", "Name": "a"}}}})", false, {}, {}},
	    {"two nodes with one uid",
	     R"({"Scene": {"Nodes": {"Node": {"Uid": 5, "Name": "first"}, "Node": {"Uid": 5, "Name": "second"}}}})",
	     true,
	     {"second"},
	     {}},
	    {"a component kind nobody knows",
	     R"({"Scene": {"Nodes": {"Node": {"Uid": 1, "Name": "a", "Components": {"no::Such": {"X": 1},
	         "vx::core::Transform": {"Position": {"x": 1.0, "y": 0.0, "z": 0.0}}}}}}})",
	     true,
	     {"a"},
	     {}},
	    {"a field of the wrong type",
	     R"({"Scene": {"Nodes": {"Node": {"Uid": 1, "Name": 7, "IsStatic": "yes"}, "Node": {"Uid": 2, "Name": "b"}}}})",
	     false,
	     {"", "b"},
	     {}},
	    {"a component field of the wrong type takes its default",
	     R"({"Scene": {"Nodes": {"Node": {"Uid": 1, "Name": "a", "Components": {"vx::core::Transform":
	         {"vx::core::Component": {"Enabled": "no"}}}}}}})",
	     true,
	     {"a"},
	     {}},
	    {"a cycle of parents",
	     R"({"Scene": {"Nodes": {"Node": {"Uid": 1, "Name": "a", "Components": {"vx::core::Transform": {}}},
	         "Node": {"Uid": 2, "Name": "b", "Components": {"vx::core::Transform": {}}}},
	       "NodeHierarchy": {"Link": {"Node": 1, "Parent": 2}, "Link": {"Node": 2, "Parent": 1},
	         "Link": {"Node": 1, "Parent": 1}}}})",
	     true,
	     {"a", "b"},
	     {"a>b"}},
	    {"links and bones to unknown uids, a missing camera",
	     R"({"Scene": {"Nodes": {"Node": {"Uid": 1, "Name": "a", "Components": {"vx::core::Transform": {}}}},
	       "NodeHierarchy": {"Link": {"Node": 1, "Parent": 9}, "Link": {"Node": 9, "Parent": 1}, "Link": {}},
	       "Skeletons": {"Node": {"Uid": 1, "Bone": {"Index": 0, "Uid": 9}}, "Node": {"Uid": 9}},
	       "State": {"CurrentCamera": {"Uid": 9}}}})",
	     true,
	     {"a"},
	     {}},
	    {"a link to a node without a Transform",
	     R"({"Scene": {"Nodes": {"Node": {"Uid": 1, "Name": "a"}, "Node": {"Uid": 2, "Name": "b"}},
	       "NodeHierarchy": {"Link": {"Node": 1, "Parent": 2}}}})",
	     true,
	     {"a", "b"},
	     {}},
	    {"scopes of other names and scalars where scopes belong",
	     R"({"Scene": {"Nodes": 3, "Junk": {"Node": {"Uid": 1}}, "Nodes": {"Other": {"Uid": 1}}}})",
	     true,
	     {},
	     {}},
	    {"a selection", R"({"Selection": {"Nodes": {"Node": {"Uid": 3, "Name": "s"}}, "State": {}}})", true, {"s"}, {}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.what);
		files.Put("damaged.json", row.text);
		Scene &scene = NewScene();
		SceneDeserializationContext load(nullptr);
		ASSERT_EQ(scene.Load("damaged.json", &load), row.result);
		if (row.names.empty() && !row.result)
			EXPECT_EQ(scene.loading.load(), row.what == std::string("no Scene or Selection") ? 0u : 1u);
		Frame(scene);
		EXPECT_EQ(Names(scene), row.names);
		std::vector<std::string> links;
		for (Node *node : scene.GetNodes())
			if (node->GetTransform() && node->GetTransform()->GetParent())
				links.push_back(std::string(node->GetName().text()) + ">" +
				                node->GetTransform()->GetParent()->GetName().text());
		EXPECT_EQ(links, row.links);
		EXPECT_EQ(scene.GetCurrentCamera(), nullptr);
		EXPECT_TRUE(scene.IsReady());
	}
	log.Take();
}

// Scopes the reader passes over do not fail the load, in every form: a node without a uid is
// skipped with a warning naming the document, a uid written twice makes one node read from both
// scopes (the second without a name keeps the first's), and a uid that is there but unreadable
// still fails the load while the rest is read.
TEST_F(SceneDocumentTest, PassedOverScopesDoNotFailTheLoad) {
	const struct {
		const char *what;
		std::vector<HandNode> nodes;
		bool result;
		std::vector<std::string> names;
		bool warned;
	} rows[] = {
	    {"a node without a uid", {{HandNode::None, 0, "nouid"}, {HandNode::Number, 1, "P"}}, true, {"P"}, true},
	    {"a uid written twice, the second scope without a name",
	     {{HandNode::Number, 5, "first"}, {HandNode::Number, 5, nullptr, true}},
	     true,
	     {"first"},
	     false},
	    {"a uid that cannot be read", {{HandNode::Text, 0, "a"}, {HandNode::Number, 2, "b"}}, false, {"b"}, false},
	};
	for (const char *path : vx::test::kDocumentPaths)
		for (const auto &row : rows) {
			SCOPED_TRACE(std::string(path) + ": " + row.what);
			ASSERT_TRUE(vx::test::WriteHandDocument(
			    path, [&](IDocumentWriter &writer) { return vx::test::WriteHandNodes(writer, row.nodes); }));
			Scene &scene = NewScene();
			SceneDeserializationContext load(nullptr);
			EXPECT_EQ(scene.Load(path, &load), row.result);
			Frame(scene);
			EXPECT_EQ(Names(scene), row.names);
			for (Node *node : scene.GetNodes())
				EXPECT_NE(node->GetTransform(), nullptr);
			if (row.nodes[1].is_static) {
				ASSERT_NE(Named(scene, "first"), nullptr);
				EXPECT_TRUE(Named(scene, "first")->GetIsStatic()) << "the second scope is read too";
			}
			const std::vector<std::string> warned = Warnings();
			if (row.warned)
				EXPECT_EQ(warned, std::vector<std::string>{"warn|A node without a uid in '" + std::string(path) +
				                                           "' is skipped"});
			else
				EXPECT_EQ(warned, std::vector<std::string>{});
		}
	log.Take();
}

// A skeleton scope with many bones allocates what the document holds, binds only slots in range,
// and a load of many nodes stays one node per scope.
TEST_F(SceneDocumentTest, LargeCountsAreBoundedByTheDocument) {
	std::string text = R"({"Scene": {"Nodes": {"Node": {"Uid": 1, "Name": "s", "Components": {"vx::core::Object": {}}}},
	    "Skeletons": {"Node": {"Uid": 1)";
	for (int i = 0; i < 70000; ++i)
		text += R"(, "Bone": {"Index": )" + std::to_string(i == 0 ? 4294967295u : unsigned(i)) + R"(, "Uid": 1})";
	text += "}}}}";
	files.Put("bones.json", text);
	Scene &scene = NewScene();
	SceneDeserializationContext load(nullptr);
	ASSERT_TRUE(scene.Load("bones.json", &load));
	Frame(scene);
	auto *object = static_cast<Object *>(Named(scene, "s")->GetComponent("Object"));
	ASSERT_NE(object, nullptr);
	ASSERT_EQ(object->GetBoneCount(), 70000u);
	EXPECT_EQ(object->GetBone(0), nullptr) << "index past 32 bits of slots";
	EXPECT_EQ(object->GetBone(69999), Named(scene, "s"));
}

// Each load through one context records its nodes; a later load that repeats a uid takes over the
// entry; the nodes the context hands out stay alive after the scene let them go.
TEST_F(SceneDocumentTest, AKeptContextHoldsItsNodes) {
	files.Put("one.json",
	          R"({"Scene": {"Nodes": {"Node": {"Uid": 1, "Name": "a"}, "Node": {"Uid": 2, "Name": "b"}}}})");
	files.Put("two.json", R"({"Scene": {"Nodes": {"Node": {"Uid": 2, "Name": "c"}}}})");
	SceneDeserializationContext load(nullptr);
	{
		Scene &scene = NewScene();
		ASSERT_TRUE(scene.Load("one.json", &load));
		ASSERT_TRUE(scene.Load("two.json", &load));
		Frame(scene);
		EXPECT_EQ(Names(scene), (std::vector<std::string>{"a", "b", "c"}));
		const std::vector<std::string> lines = log.Take("debug");
		EXPECT_EQ(lines, (std::vector<std::string>{"debug|Deserialize scene", "debug|2 node(s) loaded",
		                                           "debug|Deserialize scene", "debug|2 node(s) loaded"}));
		scene.Dispose();
	}
	scenes.clear();
	shared_array_list<Node *> nodes;
	load.GetNodes(nodes);
	ASSERT_EQ(nodes.size(), 2u);
	EXPECT_EQ(nodes[0]->GetName(), "a");
	EXPECT_EQ(nodes[1]->GetName(), "c");
	EXPECT_EQ(load.FindNode(2), nodes[1]);
}

// Uids are any 32-bit numbers, in any order: small and far apart, one written twice, links between
// them, and a uid that no scope has.
TEST_F(SceneDocumentTest, NodesAreKnownByAnyUid) {
	files.Put("uids.json", R"({"Scene": {"Nodes": {
		"Node": {"Uid": 4000000000, "Name": "far", "Components": {"vx::core::Transform": {}}},
		"Node": {"Uid": 2, "Name": "two", "Components": {"vx::core::Transform": {}}},
		"Node": {"Uid": 70000, "Name": "mid", "Components": {"vx::core::Transform": {}}},
		"Node": {"Uid": 4000000000, "IsStatic": true},
		"Node": {"Uid": 1, "Name": "one", "Components": {"vx::core::Transform": {}}}},
		"NodeHierarchy": {"Link": {"Node": 2, "Parent": 4000000000}, "Link": {"Node": 70000, "Parent": 1}}}})");
	SceneDeserializationContext load(nullptr);
	Scene &scene = NewScene();
	ASSERT_TRUE(scene.Load("uids.json", &load));
	Frame(scene);
	const struct {
		uint32_t uid;
		const char *name;
	} known[] = {{4000000000u, "far"}, {2, "two"}, {70000, "mid"}, {1, "one"}};
	for (const auto &entry : known) {
		ASSERT_NE(load.FindNode(entry.uid), nullptr) << entry.uid;
		EXPECT_EQ(load.FindNode(entry.uid)->GetName(), entry.name) << entry.uid;
	}
	for (uint32_t absent : {0u, 3u, 69999u, 70001u, 3999999999u, 4294967295u})
		EXPECT_EQ(load.FindNode(absent), nullptr) << absent;
	EXPECT_EQ(load.GetUidMap().size(), 4u);
	EXPECT_TRUE(load.FindNode(4000000000u)->GetIsStatic()) << "both scopes of the uid are read";
	EXPECT_EQ(load.FindNode(2)->GetTransform()->GetParent(), load.FindNode(4000000000u));
	EXPECT_EQ(load.FindNode(70000)->GetTransform()->GetParent(), load.FindNode(1));
	EXPECT_EQ(Names(scene), (std::vector<std::string>{"far", "two", "mid", "one"})) << "each added once";
	scene.Dispose();
}

// Files that are not plain files: a FIFO is refused without waiting for a writer; a link is
// followed; a folder is not a document.
TEST_F(SceneDocumentTest, FifosLinksAndFolders) {
	char pattern[] = "/tmp/scene-document-XXXXXX";
	ASSERT_NE(mkdtemp(pattern), nullptr);
	const std::filesystem::path folder(pattern);
	shared_ptr<io::CFile> host(new io::CFile(pattern, true));
	ASSERT_TRUE(files.filesystem.Mount(host.get(), "@host/"));
	ASSERT_EQ(mkfifo((folder / "pipe.json").c_str(), 0600), 0);
	Scene &original = Original();
	SceneSerializationContext save(nullptr);
	ASSERT_TRUE(original.Save("@host/real.json", &save));
	std::filesystem::create_symlink(folder / "real.json", folder / "link.json");
	std::filesystem::create_directory(folder / "dir.json");

	SceneDeserializationContext load(nullptr);
	Scene &scene = NewScene();
	EXPECT_FALSE(scene.Load("@host/pipe.json", &load));
	EXPECT_FALSE(scene.Load("@host/dir.json", &load));
	EXPECT_FALSE(original.Save("@host/pipe.json", &save)) << "a FIFO is not replaced by a document";
	EXPECT_TRUE(std::filesystem::is_fifo(folder / "pipe.json"));
	EXPECT_TRUE(scene.Load("@host/link.json", &load));
	Frame(scene);
	EXPECT_EQ(scene.GetNodes().size(), 8u);
	log.Take();
	files.filesystem.Unmount(host.get());
	std::filesystem::remove_all(folder);
}

// A save that runs out of disk fails and leaves the previous document whole.
TEST_F(SceneDocumentTest, AFullDiskKeepsTheOldDocument) {
	char pattern[] = "/tmp/scene-document-XXXXXX";
	ASSERT_NE(mkdtemp(pattern), nullptr);
	const std::filesystem::path folder(pattern);
	shared_ptr<io::CFile> host(new io::CFile(pattern, true));
	ASSERT_TRUE(files.filesystem.Mount(host.get(), "@host/"));
	Scene &small = NewScene();
	small.AddNode(new Node("small"));
	Frame(small);
	SceneSerializationContext save(nullptr);
	ASSERT_TRUE(small.Save("@host/kept.json", &save));
	const auto before = std::filesystem::file_size(folder / "kept.json");

	Scene &big = Original();
	for (int i = 0; i < 200; ++i)
		big.AddNode(new Node("filler node with a long enough name to need room"));
	Frame(big);
	{
		rlimit saved{};
		getrlimit(RLIMIT_FSIZE, &saved);
		auto previous = std::signal(SIGXFSZ, SIG_IGN);
		rlimit lowered = saved;
		lowered.rlim_cur = before + 16;
		ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
		const bool saved_big = big.Save("@host/kept.json", &save);
		setrlimit(RLIMIT_FSIZE, &saved);
		std::signal(SIGXFSZ, previous);
		EXPECT_FALSE(saved_big);
	}
	EXPECT_EQ(std::filesystem::file_size(folder / "kept.json"), before);
	Scene &loaded = NewScene();
	SceneDeserializationContext load(nullptr);
	ASSERT_TRUE(loaded.Load("@host/kept.json", &load));
	Frame(loaded);
	EXPECT_EQ(Names(loaded), std::vector<std::string>{"small"});
	log.Take();
	files.filesystem.Unmount(host.get());
	std::filesystem::remove_all(folder);
}

// Saves from another thread while frames change the scene: each save waits for a commit in
// progress, so every document reads back whole.
TEST_F(SceneDocumentTest, SavingWhileFramesRun) {
	tasks.CreateWorkers(2);
	Scene &scene = Original();
	std::atomic<bool> done{false};
	std::thread saver([&] {
		SceneSerializationContext save(nullptr);
		for (int i = 0; i < 20; ++i) {
			std::unique_ptr<SerializedObject> object(scene.SaveToObject(&save));
			EXPECT_NE(object, nullptr);
			Scene fresh;
			SceneDeserializationContext load(nullptr);
			EXPECT_TRUE(fresh.LoadFromObject(object.get(), &load));
			fresh.Dispose();
		}
		done = true;
	});
	std::vector<shared_ptr<Node>> added;
	while (!done) {
		added.emplace_back(new Node("more"));
		added.back()->AddComponent(new Transform);
		scene.AddNode(added.back().get());
		if (added.size() % 3 == 0)
			scene.RemoveNode(added[added.size() - 2].get());
		Frame(scene);
	}
	saver.join();
	tasks.DeleteWorkers();
}

} // namespace
} // namespace vx::core
