// Instances of scene documents: what the instance system makes inside the commit that attaches an
// Instance, how it takes it all away again, and the documents it must refuse (missing, empty
// path, no scene in them, documents that instantiate themselves), with and without workers.
#include "engine/scene/documents/instance.h"

#include "engine/io/cfile.h"
#include "engine/reflection/type_field.h"
#include "engine/scene/documents/group.h"
#include "engine/scene/documents/instance_system.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/io/memory_files.h"
#include "tests/engine/scene/scene_doubles.h"
#include "tests/engine/scene/scene_documents.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace vx::core {
namespace {

using vx::test::DocumentNode;
using vx::test::WriteSceneDocument;

// A root A at the origin and its child B one unit up.
const std::vector<DocumentNode> kBox = {{1, "A"}, {2, "B", Vector3(0, 1, 0), 1}};

std::vector<std::string> Names(const shared_array_list<Node *> &nodes) {
	std::vector<std::string> names;
	for (Node *node : nodes)
		names.push_back(node->GetName().text());
	return names;
}

class InstanceTest : public ::testing::TestWithParam<int> {
protected:
	void SetUp() override {
		SetTaskSystem(&tasks);
		tasks.CreateWorkers(GetParam());
		scene->SetupCoreSystemsAndComponents(nullptr);
	}
	void TearDown() override {
		scene.reset();
		tasks.DeleteWorkers();
		SetTaskSystem(nullptr);
	}

	// A node at (0, 0, 5) with a Transform and an Instance of the path, added to the scene.
	Node *AddInstanceNode(const char *path, const char *name = "N") {
		auto *node = new Node(name);
		node->AddComponent(new Transform(Vector3(0, 0, 5)));
		auto *instance = new Instance;
		instance->SetPath(path);
		node->AddComponent(instance);
		scene->AddNode(node);
		return node;
	}
	static Instance *InstanceOf(Node *node) { return static_cast<Instance *>(node->GetComponent("Instance")); }
	void Frame() { scene->UpdateAndCommitWaitAll(); }
	Node *Find(const char *name) {
		shared_array_list<Node *> found;
		for (Node *node : scene->GetNodes())
			if (node->GetName() == name)
				return node;
		return nullptr;
	}
	size_t Count(const char *name) {
		size_t count = 0;
		for (Node *node : scene->GetNodes())
			count += node->GetName() == name;
		return count;
	}

	vx::test::RecordedLog log;
	vx::test::MemoryFiles files;
	vx::test::InstalledSceneReader installed;
	task_system tasks;
	shared_ptr<Scene> scene{new Scene};
};

INSTANTIATE_TEST_SUITE_P(Workers, InstanceTest, ::testing::Values(0, 2));

// The reflected forms: an Instance saves its path (a file), a Target nothing; the factory makes
// Instances and no Target.
TEST(InstanceTypes, FieldsBasesAndFactoryRows) {
	vx::test::InstalledSceneReader installed;
	const TypeRegistry &registry = GetTypeRegistry();
	const struct {
		const char *type;
		const char *base;
		uint32_t fields;
	} rows[] = {
	    {"vx::core::Target", "vx::core::Component", 0},
	    {"vx::core::Instance", "vx::core::Component", 1},
	    {"vx::core::InstanceSystem", "vx::core::SceneSystem", 0},
	};
	for (const auto &row : rows) {
		const Type *type = registry.FindType(row.type);
		ASSERT_NE(type, nullptr) << row.type;
		ASSERT_EQ(type->GetBaseTypeCount(), 1u) << row.type;
		EXPECT_STREQ(type->GetBaseType(0)->GetName(), row.base);
		EXPECT_EQ(type->GetFieldCount(), row.fields) << row.type;
	}
	const TypeField *path = registry.FindType("vx::core::Instance")->GetField("Path");
	ASSERT_NE(path, nullptr);
	EXPECT_STREQ(path->GetType()->GetName(), "vx::string");
	EXPECT_STREQ(path->GetHint(), "file");
	EXPECT_TRUE(path->HasDefault());

	shared_ptr<Component> made(installed.factory.Make("vx::core::Instance"));
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(made->GetConcreteType(), registry.FindType("vx::core::Instance"));
	EXPECT_EQ(made->GetAspect(), "Instance");
	EXPECT_EQ(made->GetState(), Ready) << "no path";
	EXPECT_EQ(installed.factory.Make("vx::core::Target"), nullptr);
}

TEST_P(InstanceTest, TheSetupAddsTheInstanceSystemAfterTheLightSystem) {
	const shared_vector<SceneSystem *> &systems = scene->GetSystems();
	ASSERT_GE(systems.size(), 4u);
	EXPECT_EQ(systems[1]->GetAspect(), "Camera");
	EXPECT_EQ(systems[2]->GetAspect(), "Light");
	EXPECT_EQ(systems[3]->GetAspect(), "Instance");
	auto *system = dynamic_cast<InstanceSystem *>(systems[3]);
	ASSERT_NE(system, nullptr);
	EXPECT_EQ(system->GetScene(), scene.get());
	const uint32_t count = systems.size();
	scene->SetupCoreSystemsAndComponents(nullptr);
	EXPECT_EQ(scene->GetSystems().size(), count) << "one of each";
}

// The document's roots hang under the instance's node, its inner links stay, every node made is
// instantiated by that node and listed in the group; the nodes join within the same commit.
TEST_P(InstanceTest, TheDocumentHangsUnderTheNodeInEveryForm) {
	for (const char *path : {"box.xml", "box.json", "box.bin"}) {
		SCOPED_TRACE(path);
		ASSERT_TRUE(WriteSceneDocument(path, kBox));
		Node *n = AddInstanceNode(path);
		Instance *instance = InstanceOf(n);
		EXPECT_EQ(instance->GetState(), NotReady);
		Frame();
		EXPECT_EQ(instance->GetState(), Ready);
		EXPECT_TRUE(scene->IsReady());
		Node *a = Find("A"), *b = Find("B");
		ASSERT_NE(a, nullptr);
		ASSERT_NE(b, nullptr);
		EXPECT_EQ(a->GetTransform()->GetParent(), n);
		EXPECT_EQ(b->GetTransform()->GetParent(), a);
		EXPECT_EQ(a->GetInstantiatedByNode(), n);
		EXPECT_EQ(b->GetInstantiatedByNode(), n);
		EXPECT_NE(a->GetUid(), 0u) << "in the scene";
		ASSERT_NE(instance->GetGroup(), nullptr);
		EXPECT_EQ(Names(instance->GetGroup()->GetNodes()), (std::vector<std::string>{"A", "B"}));
		shared_array_list<Node *> children;
		EXPECT_EQ(n->GetNodes(children), 2u);
		EXPECT_EQ(n->GetNode(b->GetUid()), b);
		EXPECT_EQ(n->GetNode("B", a), b);
		EXPECT_EQ(n->GetNode("B", n), nullptr);
		// The transform system sees the parents from the next commit's levels on.
		Frame();
		EXPECT_EQ(a->GetTransform()->GetWorld().GetTranslation(), Vector3(0, 0, 5));
		EXPECT_EQ(b->GetTransform()->GetWorld().GetTranslation(), Vector3(0, 1, 5));
		scene->RemoveNode(n);
		Frame();
		EXPECT_EQ(scene->GetNodes().size(), 0u) << "the instantiated nodes go with their instance's node";
	}
	EXPECT_EQ(log.Take("error"), std::vector<std::string>{});
}

// Disabling removes the nodes at the scene commit after the one that applied the setter (which
// waits in the instance system's queue); enabling reads the document again into new nodes and a
// new group at the next commit.
TEST_P(InstanceTest, DisablingRemovesAndEnablingReadsAgain) {
	ASSERT_TRUE(WriteSceneDocument("box.xml", kBox));
	Node *n = AddInstanceNode("box.xml");
	Instance *instance = InstanceOf(n);
	Frame();
	const shared_ptr<Group> first(instance->GetGroup());
	const shared_ptr<Node> old_a(Find("A"));
	ASSERT_TRUE(first && old_a);
	instance->SetEnabled(false);
	Frame();
	EXPECT_FALSE(instance->GetEnabled());
	EXPECT_EQ(scene->GetNodes().size(), 3u);
	Frame();
	EXPECT_EQ(scene->GetNodes().size(), 1u);
	EXPECT_EQ(instance->GetGroup(), nullptr);
	EXPECT_EQ(old_a->GetScene(), nullptr);
	// Held by no system now, the component applies the setter at once.
	instance->SetEnabled(true);
	Frame();
	EXPECT_EQ(scene->GetNodes().size(), 3u);
	ASSERT_NE(instance->GetGroup(), nullptr);
	EXPECT_NE(instance->GetGroup(), first.get());
	EXPECT_NE(Find("A"), old_a.get());
	EXPECT_EQ(Find("A")->GetTransform()->GetParent(), n);
	EXPECT_EQ(Names(first->GetNodes()), (std::vector<std::string>{"A", "B"})) << "a kept group keeps its nodes";
}

// A new path is applied by the instance system's commit and read at the scene commit after it.
TEST_P(InstanceTest, ANewPathIsReadAtTheCommitAfterTheSetter) {
	ASSERT_TRUE(WriteSceneDocument("box.xml", kBox));
	ASSERT_TRUE(WriteSceneDocument("other.xml", {{7, "C"}}));
	Node *n = AddInstanceNode("box.xml");
	Instance *instance = InstanceOf(n);
	Frame();
	instance->SetPath("other.xml");
	EXPECT_EQ(instance->GetPath(), "box.xml") << "deferred while held";
	Frame();
	EXPECT_EQ(instance->GetPath(), "other.xml");
	EXPECT_EQ(Count("A"), 1u) << "not read yet";
	Frame();
	EXPECT_EQ(Count("A"), 0u);
	EXPECT_EQ(Count("C"), 1u);
	EXPECT_EQ(Names(instance->GetGroup()->GetNodes()), (std::vector<std::string>{"C"}));
}

struct FailureCase {
	const char *name;
	const char *path;
	const char *content; // written to the path when not null
	const char *error;   // the error line expected, "" for none
};

// Each of these reports Failed, keeps no group and makes no node; the component stays held.
TEST_P(InstanceTest, DocumentsThatCannotBeInstantiatedFail) {
	const FailureCase cases[] = {
	    {"missing", "missing.xml", nullptr, "error|DocumentReaderFromPath(missing.xml) failed to load document"},
	    {"empty path", "", nullptr, "error|DocumentReaderFromPath() failed to load document"},
	    {"damaged", "damaged.xml", "<Scene><Nodes>",
	     "error|DocumentReaderFromPath(damaged.xml) failed to load document"},
	    {"no scene", "other.xml", "<Document><Nodes/></Document>", ""},
	    {"folder", "folder", nullptr, "error|DocumentReaderFromPath(folder) failed to load document"},
	};
	files.filesystem.MkDir("folder");
	for (const FailureCase &c : cases) {
		SCOPED_TRACE(c.name);
		if (c.content)
			files.Put(c.path, c.content);
		Node *n = AddInstanceNode(c.path);
		Frame();
		Instance *instance = InstanceOf(n);
		EXPECT_EQ(instance->GetState(), Failed);
		EXPECT_EQ(instance->GetGroup(), nullptr);
		EXPECT_EQ(instance->GetSceneSystem(), scene->GetSystem("Instance"));
		EXPECT_EQ(scene->GetNodes().size(), 1u);
		// The document layer may say more about why before that line.
		const std::vector<std::string> errors = log.Take("error");
		if (*c.error) {
			ASSERT_FALSE(errors.empty());
			EXPECT_EQ(errors.back(), c.error);
		} else {
			EXPECT_EQ(errors, std::vector<std::string>{});
		}
		scene->RemoveNode(n);
		Frame();
	}
}

// Failed stays once reached, also after a later path has loaded its nodes.
TEST_P(InstanceTest, FailedStaysOnceReached) {
	ASSERT_TRUE(WriteSceneDocument("box.xml", kBox));
	Node *n = AddInstanceNode("missing.xml");
	Frame();
	InstanceOf(n)->SetPath("box.xml");
	Frame();
	Frame();
	EXPECT_EQ(Count("A"), 1u);
	EXPECT_NE(InstanceOf(n)->GetGroup(), nullptr);
	EXPECT_EQ(InstanceOf(n)->GetState(), Failed);
}

TEST_P(InstanceTest, NodesMarkedDoNotInstantiateAreLeftOut) {
	ASSERT_TRUE(WriteSceneDocument("box.xml", {{1, "A"}, {2, "Skip", Vector3::Zero, 0, "", true}, {3, "C"}}));
	Node *n = AddInstanceNode("box.xml");
	Frame();
	EXPECT_EQ(Names(InstanceOf(n)->GetGroup()->GetNodes()), (std::vector<std::string>{"A", "C"}));
	EXPECT_EQ(Count("Skip"), 0u);
}

struct RecursionCase {
	const char *name;
	std::vector<std::pair<const char *, const char *>> documents; // path, the path its node instantiates
	const char *outer;
	size_t nodes; // in the scene after the commit, the outer instance's node included
	const char *error;
};

// A document that instantiates itself, directly, through another document, under another
// spelling or under a second name for the same bytes, stops at the first Instance that repeats a
// path of its chain, in the same commit; nothing is read for it.
TEST_P(InstanceTest, DocumentsThatInstantiateThemselvesStop) {
	const RecursionCase cases[] = {
	    {"itself", {{"self.xml", "self.xml"}}, "self.xml", 2, "self.xml"},
	    {"through another", {{"a.xml", "b.xml"}, {"b.xml", "a.xml"}}, "a.xml", 3, "a.xml"},
	    {"another spelling", {{"dir/s.xml", "dir/../dir/./s.xml"}}, "dir/s.xml", 2, "dir/../dir/./s.xml"},
	    // A second name for the same document, as a link gives: it repeats its own spelling.
	    {"second name", {{"one.xml", "two.xml"}, {"two.xml", "two.xml"}}, "one.xml", 3, "two.xml"},
	};
	for (const RecursionCase &c : cases) {
		SCOPED_TRACE(c.name);
		for (const auto &[path, inner] : c.documents)
			ASSERT_TRUE(WriteSceneDocument(path, {{1, std::string("in ") + path, Vector3::Zero, 0, inner}}));
		Node *n = AddInstanceNode(c.outer);
		Frame();
		EXPECT_EQ(scene->GetNodes().size(), c.nodes);
		const std::vector<std::string> errors = log.Take("error");
		ASSERT_EQ(errors.size(), 1u);
		EXPECT_NE(errors[0].find(std::string("'") + c.error + "'"), std::string::npos) << errors[0];
		EXPECT_EQ(InstanceOf(n)->GetState(), Ready) << "the outer instance has read its document";
		size_t failed = 0;
		for (Node *node : scene->GetNodes())
			if (Instance *inner = InstanceOf(node))
				failed += inner->GetState() == Failed;
		EXPECT_EQ(failed, 1u);
		scene->RemoveNode(n);
		Frame();
		EXPECT_EQ(scene->GetNodes().size(), 0u) << "removed down the chain";
	}
}

// On host files: a FIFO where the document was expected fails at once instead of waiting for a
// writer; a link to a document that instantiates itself through the link stops like any other
// repetition; a link out of the sandbox is refused.
TEST_P(InstanceTest, PipesAndLinksOnHostFiles) {
	char pattern[] = "/tmp/instance_test_XXXXXX";
	ASSERT_NE(mkdtemp(pattern), nullptr);
	const std::filesystem::path folder(pattern);
	shared_ptr<io::CFile> host(new io::CFile(pattern, true));
	ASSERT_TRUE(files.filesystem.Mount(host.get(), "@host/"));
	ASSERT_EQ(mkfifo((folder / "pipe.xml").c_str(), 0600), 0);
	ASSERT_TRUE(WriteSceneDocument("@host/self.xml", {{1, "S", Vector3::Zero, 0, "@host/link.xml"}}));
	std::filesystem::create_symlink(folder / "self.xml", folder / "link.xml");
	std::filesystem::create_symlink("/etc/hostname", folder / "out.xml");

	Node *piped = AddInstanceNode("@host/pipe.xml");
	Node *outside = AddInstanceNode("@host/out.xml");
	Frame();
	EXPECT_EQ(InstanceOf(piped)->GetState(), Failed);
	EXPECT_EQ(InstanceOf(outside)->GetState(), Failed);
	log.Take();

	Node *linked = AddInstanceNode("@host/self.xml");
	Frame();
	EXPECT_EQ(InstanceOf(linked)->GetState(), Ready);
	EXPECT_EQ(Count("S"), 2u) << "the document, then once more through the link";
	const std::vector<std::string> errors = log.Take("error");
	ASSERT_EQ(errors.size(), 1u);
	EXPECT_NE(errors[0].find("'@host/link.xml'"), std::string::npos) << errors[0];

	scene->Dispose();
	files.filesystem.Unmount(host.get());
	std::filesystem::remove_all(folder);
}

// Two instances of one document on one node, and nested documents without a cycle, are read.
TEST_P(InstanceTest, RepeatedPathsOffTheChainAreRead) {
	ASSERT_TRUE(WriteSceneDocument("leaf.xml", {{1, "leaf"}}));
	ASSERT_TRUE(WriteSceneDocument("twice.xml",
	                               {{1, "x", Vector3::Zero, 0, "leaf.xml"}, {2, "y", Vector3::Zero, 0, "leaf.xml"}}));
	Node *n = AddInstanceNode("twice.xml");
	auto *second = new Instance;
	second->SetPath("twice.xml");
	n->AddComponent(second);
	Frame();
	EXPECT_EQ(Count("leaf"), 4u);
	EXPECT_EQ(log.Take("error"), std::vector<std::string>{});
}

// The instance's node removed in the commit that attaches it, or in the frame before any commit:
// whatever the read queued is taken out again.
TEST_P(InstanceTest, RemovalMidLoadLeavesNothingBehind) {
	ASSERT_TRUE(WriteSceneDocument("box.xml", kBox));
	Node *n = AddInstanceNode("box.xml");
	shared_ptr<Node> held(n);
	scene->RemoveNode(n);
	Frame();
	EXPECT_EQ(scene->GetNodes().size(), 0u);
	EXPECT_EQ(InstanceOf(n), nullptr) << "a removed node keeps no component";

	// Removed by a call queued from inside the commit that reads the document.
	Node *m = AddInstanceNode("box.xml", "M");
	scene->GetNodeSignal().Connect(+[](NodeEvent &event) {
		if (event.GetEvent() == NodeEvent::NodeAddedEvent && event.GetNode()->GetName() == "A")
			event.GetNode()->GetInstantiatedByNode()->GetScene()->RemoveNode(event.GetNode()->GetInstantiatedByNode());
	});
	Frame();
	scene->GetNodeSignal().DisconnectAll();
	Frame();
	EXPECT_EQ(scene->GetNodes().size(), 0u);
	(void)m;
}

// The node's child operations act on the group: a node added there goes with the others.
TEST_P(InstanceTest, NodesAddedToTheGroupAreRemovedWithIt) {
	ASSERT_TRUE(WriteSceneDocument("box.xml", kBox));
	Node *n = AddInstanceNode("box.xml");
	Frame();
	auto *extra = new Node("extra");
	scene->AddNode(extra);
	EXPECT_EQ(n->AddNode(extra), extra);
	EXPECT_EQ(n->AddNode(nullptr), nullptr);
	shared_array_list<Node *> children;
	EXPECT_EQ(n->GetNodes(children), 3u);
	n->RemoveNode(Find("B"));
	EXPECT_EQ(n->GetNodes(children), 2u);
	EXPECT_EQ(Names(children), (std::vector<std::string>{"A", "extra"}));
	InstanceOf(n)->SetEnabled(false);
	Frame();
	Frame();
	EXPECT_EQ(Count("extra"), 0u);
	EXPECT_EQ(Count("A"), 0u);
	EXPECT_EQ(Count("B"), 1u) << "taken out of the group, it stays";
}

// A scene-level Instance: the nodes are instantiated by the scene and keep no parent.
TEST_P(InstanceTest, AnInstanceOfTheSceneItself) {
	ASSERT_TRUE(WriteSceneDocument("box.xml", kBox));
	auto *instance = new Instance;
	instance->SetPath("box.xml");
	scene->AddComponent(instance);
	Frame();
	Node *a = Find("A");
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(a->GetInstantiatedByScene(), scene.get());
	EXPECT_EQ(a->GetInstantiatedByNode(), nullptr);
	EXPECT_EQ(a->GetTransform()->GetParent(), nullptr);
	EXPECT_EQ(Find("B")->GetTransform()->GetParent(), a);
}

// A group kept after its instance, node and scene are gone keeps its nodes readable; a scene
// dropped with live instances frees everything (the sanitizer's leak check sees to it).
TEST_P(InstanceTest, AKeptGroupOutlivesItsInstance) {
	ASSERT_TRUE(WriteSceneDocument("box.xml", kBox));
	Node *n = AddInstanceNode("box.xml");
	Frame();
	shared_ptr<Group> kept(InstanceOf(n)->GetGroup());
	AddInstanceNode("box.xml", "second");
	Frame();
	scene.reset();
	ASSERT_TRUE(kept);
	EXPECT_EQ(Names(kept->GetNodes()), (std::vector<std::string>{"A", "B"}));
	EXPECT_EQ(kept->GetNodes()[0]->GetInstantiatedByNode(), nullptr) << "its instance's node is gone";
	EXPECT_TRUE(kept->GetNodes()[0]->IsInstantiated());
	scene = new Scene;
}

// An Instance outside any scene reads nothing; a system whose scene is gone refuses to read.
TEST_P(InstanceTest, WithoutASceneNothingIsRead) {
	ASSERT_TRUE(WriteSceneDocument("box.xml", kBox));
	shared_ptr<Node> free_node(new Node);
	auto *instance = new Instance;
	instance->SetPath("box.xml");
	free_node->AddComponent(instance);
	EXPECT_EQ(instance->GetState(), NotReady);
	shared_array_list<Node *> none;
	EXPECT_EQ(free_node->GetNodes(none), 0u);

	shared_ptr<InstanceSystem> orphan;
	{
		shared_ptr<Scene> gone(new Scene);
		orphan = new InstanceSystem(gone.get(), nullptr);
	}
	orphan->AddComponent(instance);
	EXPECT_EQ(instance->GetState(), Failed);
	EXPECT_EQ(log.Take("error").size(), 1u);
	orphan->RemoveComponent(instance);
}

// Two scenes on two threads instantiate the same documents at the same time.
TEST_P(InstanceTest, TwoScenesOnTwoThreads) {
	ASSERT_TRUE(WriteSceneDocument("box.xml", kBox));
	ASSERT_TRUE(WriteSceneDocument("self.xml", {{1, "S", Vector3::Zero, 0, "self.xml"}}));
	auto run = [](size_t &final_count) {
		shared_ptr<Scene> own(new Scene);
		own->SetupCoreSystemsAndComponents(nullptr);
		for (int round = 0; round < 20; ++round) {
			auto *node = new Node("N");
			node->AddComponent(new Transform);
			auto *instance = new Instance;
			instance->SetPath(round % 2 ? "box.xml" : "self.xml");
			node->AddComponent(instance);
			own->AddNode(node);
			own->UpdateAndCommitWaitAll();
			if (round % 3 == 0)
				own->RemoveNode(node);
			own->UpdateAndCommitWaitAll();
		}
		final_count = own->GetNodes().size();
		own->Dispose();
	};
	size_t first = 0, second = 0;
	std::thread other(run, std::ref(second));
	run(first);
	other.join();
	EXPECT_EQ(first, second);
	EXPECT_GT(first, 0u);
}

} // namespace
} // namespace vx::core
