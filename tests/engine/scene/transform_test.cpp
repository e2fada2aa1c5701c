/*
 * Checks how a Transform builds its matrices, when its setters take effect, and how parent links
 * shape the scene's path lookups and child lists. The first tests use a Transform outside a scene,
 * where a setter shows at once. Within the scene fixture a setter is queued, so a test has to call
 * Frame() between a change and the check of its result. Recorders gather node events and log
 * lines; taking them also empties them, which keeps the steps of one test apart.
 */
#include "engine/scene/transforms/transform.h"

#include "engine/reflection/type_registry.h"
#include "tests/engine/scene/scene_doubles.h"
#include "tests/engine/scene/transform_fixture.h"

#include <cmath>

namespace vx::core {
namespace {

using test::ExpectMatrixNear;
using test::NodeEventLog;
using test::TransformSceneTest;

TEST(TransformTest, FreeTransformAppliesAtOnceAndIgnoresItsParent) {
	shared_ptr<Transform> t(new Transform);
	EXPECT_EQ(t->GetPosition(), Vector3::Zero);
	EXPECT_EQ(t->GetScale(), Vector3::One);
	EXPECT_STREQ(t->GetAspect().text(), "Transform");
	EXPECT_EQ(t->GetState(), Ready);
	EXPECT_EQ(t->GetRenderable(), nullptr);
	shared_ptr<Node> parent(new Node("parent"));
	parent->AddComponent(new Transform(Vector3(5, 0, 0)));
	t->SetParent(parent.get());
	t->SetPosition({1, 2, 3});
	EXPECT_EQ(t->GetPosition(), Vector3(1, 2, 3));
	EXPECT_EQ(t->GetParent(), parent.get());
	// Had the parent's offset of (5, 0, 0) been applied, the translation would be (6, 2, 3).
	ExpectMatrixNear(t->GetWorld(), Matrix4::TranslationMatrix({1, 2, 3}));
	ExpectMatrixNear(t->GetPreviousWorld(), t->GetWorld());
	// The parent's end is seen through the weak link.
	parent.reset();
	EXPECT_EQ(t->GetParent(), nullptr);
}

TEST(TransformTest, LocalMatrixScalesThenRotatesYXZThenTranslates) {
	// Three different angles and an uneven scale, so that a swapped order of factors gives another
	// matrix.
	const Vector3 position(1, -2, 3), rotation(0.3f, -1.1f, 2.0f), scale(2, 0.5f, 3);
	shared_ptr<Transform> t(new Transform(position, rotation, scale));
	// The products read from right to left: a point is scaled, turned about z by 2.0, about x by
	// 0.3 and about y by -1.1, and moved last.
	const Matrix3 r = Matrix3::FromEuler(0, -1.1f, 0) * Matrix3::FromEuler(0.3f, 0, 0) * Matrix3::FromEuler(0, 0, 2.0f);
	const Matrix4 expected = Matrix4::TranslationMatrix(position) * Matrix4(r) * Matrix4::ScaleMatrix(scale);
	ExpectMatrixNear(t->GetLocal(), expected);
}

TEST(TransformTest, MatrixRoundTripsThroughTheMatrixConstructor) {
	// The last case is the hardest: its scales run from 0.01 to 100, a ratio of 10,000 between two
	// axes, hence the explicit tolerance below.
	const Matrix4 cases[] = {
	    Matrix4::Identity,
	    Matrix4::TranslationMatrix({4, 5, -6}),
	    Matrix4::TransformationMatrix({1, 2, 3}, Vector3(0.5f, 1.0f, -0.25f), Vector3(2, 3, 0.5f)),
	    Matrix4::TransformationMatrix({0, 0, 0}, Vector3(-1.2f, 0.1f, 3.0f), Vector3(0.01f, 1, 100)),
	};
	for (const Matrix4 &m : cases) {
		shared_ptr<Transform> t(new Transform(m));
		ExpectMatrixNear(t->GetWorld(), m, 1e-4f);
	}
}

TEST(TransformTest, ComesFromThePool) {
	EXPECT_GE(Transform::GetPoolChunkSize(), sizeof(Transform));
	shared_ptr<Transform> t(new Transform);
	EXPECT_EQ(t->GetConcreteType(), GetTypeRegistry().FindType("vx::core::Transform"));
}

using TransformInSceneTest = TransformSceneTest;

TEST_P(TransformInSceneTest, SettersWaitForTheCommit) {
	Node *node = Add("node");
	Frame();
	Transform *t = node->GetTransform();
	t->SetPosition({1, 0, 0});
	// SetLocal replaces the whole local matrix, and the queue keeps the order of the calls. The x
	// of 1 queued before it is therefore gone after the frame; in the reverse order x would be 1.
	t->SetLocal(Matrix4::TranslationMatrix({0, 3, 0}));
	EXPECT_EQ(t->GetPosition(), Vector3::Zero);
	Frame();
	EXPECT_NEAR(t->GetPosition().y, 3, 1e-6f);
	ExpectMatrixNear(t->GetWorld(), Matrix4::TranslationMatrix({0, 3, 0}));
}

TEST_P(TransformInSceneTest, SecondOffsetBeforeACommitWins) {
	Node *parent = Add("parent", {0, 10, 0});
	Node *node = Add("node", {1, 0, 0}, parent);
	Frame();
	Transform *t = node->GetTransform();
	const Matrix4 w = t->GetWorld();
	t->OffsetWorld(Matrix4::TranslationMatrix({0, 0, 1}));
	t->OffsetWorld(Matrix4::TranslationMatrix({0, 0, 2}));
	Frame();
	// Both offsets start from the committed world matrix w, so z ends at 2; had they added up it
	// would be 3.
	ExpectMatrixNear(t->GetWorld(), w * Matrix4::TranslationMatrix({0, 0, 2}));
	EXPECT_NEAR(t->GetPosition().z, 2, 1e-5f); // relative to the parent
}

TEST_P(TransformInSceneTest, EverySetParentTellsTheScene) {
	Node *a = Add("a");
	Node *b = Add("b", Vector3::Zero, a);
	Node *c = Add("c", Vector3::Zero, b);
	Frame();
	NodeEventLog events(*scene);
	// Asking for the parent that b already has still queues an event, so three calls give three
	// events.
	b->GetTransform()->SetParent(a);       // the same parent
	b->GetTransform()->SetParent(nullptr); // none
	b->GetTransform()->SetParent(a);
	Frame();
	EXPECT_EQ(events.Take(), (std::vector<std::string>{"2 b", "2 b", "2 b"}));
	log.Take();

	// A link that would close a cycle is refused: the old parent stays, with a warning and the event.
	a->GetTransform()->SetParent(c);
	// A node as its own parent is the shortest cycle. The call before it would close the longer
	// one, since c hangs under b and b under a.
	c->GetTransform()->SetParent(c);
	Frame();
	EXPECT_EQ(events.Take(), (std::vector<std::string>{"2 a", "2 c"}));
	EXPECT_EQ(a->GetTransform()->GetParent(), nullptr);
	EXPECT_EQ(c->GetTransform()->GetParent(), b);
	int warnings = 0;
	for (const std::string &line : log.Take())
		warnings += line.find("cannot take a descendant") != std::string::npos;
	EXPECT_EQ(warnings, 2);
	Frame(); // and the commit still ends
}

TEST_P(TransformInSceneTest, ParentReleasedBeforeTheQueuedLinkRuns) {
	Node *node = Add("node", {1, 0, 0});
	Frame();
	{
		// This pointer is the test's only hold on the parent, and it ends with the block, before
		// the queued link runs. The node must then stay a root at (1, 0, 0) and not move to (10,
		// 0, 0).
		shared_ptr<Node> short_lived(new Node("short"));
		short_lived->AddComponent(new Transform(Vector3(9, 0, 0)));
		node->GetTransform()->SetParent(short_lived.get());
	}
	Frame();
	Frame();
	EXPECT_EQ(node->GetTransform()->GetParent(), nullptr);
	ExpectMatrixNear(node->GetTransform()->GetWorld(), Matrix4::TranslationMatrix({1, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Workers, TransformInSceneTest, ::testing::Values(0, 4));

// Path lookups and children follow the Transform links.
using SceneHierarchyTest = TransformSceneTest;

TEST_P(SceneHierarchyTest, PathsDescendOneLevelPerElement) {
	Node *a = Add("a");
	Node *b = Add("b", Vector3::Zero, a);
	// Without a parent, "b" is looked up at any depth, and the b under a, which was added earlier,
	// is found instead of this root.
	Node *other_b = Add("b");
	Node *c = Add("c", Vector3::Zero, b);
	auto *bare = new Node("bare");
	scene->AddNode(bare);
	Frame();
	log.Take();
	struct Case {
		const char *path;
		Node *parent;
		Node *expected;
		bool warns;
	};
	// Below the first element a path goes down exactly one level at a time: "a/c" fails because c
	// hangs under b. A node without a Transform is found when no parent is given, but is nobody's
	// child.
	const Case cases[] = {
	    {"a", nullptr, a, false},
	    {"b", nullptr, b, false},
	    {"b", a, b, false},
	    {"b", c, nullptr, true},
	    {"a/b", nullptr, b, false},
	    {"a/b/c", nullptr, c, false},
	    {"b/c", a, c, false},
	    {"a/c", nullptr, nullptr, true},
	    {"a//b", nullptr, nullptr, true},
	    {"a/b/", nullptr, nullptr, true},
	    {"/a", nullptr, nullptr, true},
	    {"", nullptr, nullptr, false},
	    {nullptr, nullptr, nullptr, false},
	    {"bare", nullptr, bare, false},
	    {"bare", a, nullptr, true},
	};
	for (const Case &test : cases) {
		SCOPED_TRACE(test.path ? test.path : "null");
		EXPECT_EQ(scene->GetNode(test.path, test.parent), test.expected);
		const std::vector<std::string> lines = log.Take();
		if (test.warns)
			EXPECT_EQ(lines, std::vector<std::string>{"warn|No node '" + std::string(test.path) + "' in scene"});
		else
			EXPECT_TRUE(lines.empty());
	}
	// The search starts below the given parent, so other_b does not match its own name.
	EXPECT_EQ(scene->GetNode("b", other_b), nullptr);
}

TEST_P(SceneHierarchyTest, ChildrenAppendAndRootsSkipNodesWithoutTransform) {
	Node *a = Add("a");
	Node *b = Add("b", Vector3::Zero, a);
	Node *c = Add("c", Vector3::Zero, a);
	auto *bare = new Node("bare");
	scene->AddNode(bare);
	Frame();
	shared_array_list<Node *> out;
	EXPECT_EQ(scene->GetNodeChildren(a, out), 2u);
	// The call appends and returns the size of the whole array: 2 children of a plus the root a
	// make 3.
	EXPECT_EQ(scene->GetNodeChildren(nullptr, out), 3u);
	EXPECT_EQ(out[0], b);
	EXPECT_EQ(out[1], c);
	EXPECT_EQ(out[2], a);
	// A dead parent counts as none.
	scene->RemoveNode(a);
	Frame();
	// Without the clear the two new roots, b and c, would be counted on top of the three old
	// entries.
	out.clear();
	EXPECT_EQ(scene->GetNodeChildren(nullptr, out), 2u);
}

INSTANTIATE_TEST_SUITE_P(Workers, SceneHierarchyTest, ::testing::Values(0, 4));

} // namespace
} // namespace vx::core
