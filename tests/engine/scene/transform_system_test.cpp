#include "engine/scene/transforms/transform_system.h"

#include "engine/scene/transforms/transform_modifier.h"
#include "tests/engine/scene/scene_doubles.h"
#include "tests/engine/scene/transform_fixture.h"

#include <thread>

namespace vx::core {
namespace {

using test::ExpectMatrixNear;
using test::TransformSceneTest;

// Moves its node's current matrix along X by one unit, for one frame at a time.
class ShiftModifier : public TransformModifier {
public:
	ShiftModifier() : TransformModifier("vx::test::ShiftModifier") {}
	const string &GetAspect() const override {
		static const string aspect("TransformModifier");
		return aspect;
	}
	void Modify(Matrix4 &world) override { world.e[3] += 1; }
};

using TransformSystemTest = TransformSceneTest;

TEST_P(TransformSystemTest, ChainRunsInSuccessiveLevels) {
	Node *a = Add("a", {1, 0, 0});
	Node *b = Add("b", {0, 2, 0}, a);
	Node *c = Add("c", {0, 0, 3}, b);
	a->GetTransform()->SetRotation({0, 1.5f, 0});
	b->GetTransform()->SetScale({2, 1, 1});
	Frame();
	const Matrix4 expected =
	    a->GetTransform()->GetLocal() * b->GetTransform()->GetLocal() * c->GetTransform()->GetLocal();
	ExpectMatrixNear(c->GetTransform()->GetWorld(), expected);
	const std::vector<TransformSystem::LevelRecord> levels = system->GetLastLevels();
	ASSERT_EQ(levels.size(), 3u);
	for (uint32_t i = 0; i < 3; ++i) {
		EXPECT_EQ(levels[i].depth, i + 1);
		EXPECT_EQ(levels[i].batches, std::vector<uint32_t>{1});
	}
}

TEST_P(TransformSystemTest, ALevelIsCutIntoBatchesOf512) {
	for (int i = 0; i < 1000; ++i)
		Add("root", {float(i), 0, 0});
	Frame();
	const std::vector<TransformSystem::LevelRecord> levels = system->GetLastLevels();
	ASSERT_EQ(levels.size(), 1u);
	EXPECT_EQ(levels[0].batches, (std::vector<uint32_t>{512, 488}));
	EXPECT_EQ(system->GetTransformedNodeCount(), 1000u);
}

TEST_P(TransformSystemTest, ParentWithoutTransformOrDeadMakesARoot) {
	auto *bare = new Node("bare");
	scene->AddNode(bare);
	Node *parent = Add("parent", {5, 0, 0});
	Node *child = Add("child", {0, 1, 0}, bare);
	Node *orphan = Add("orphan", {0, 0, 1}, parent);
	Frame();
	ExpectMatrixNear(child->GetTransform()->GetWorld(), child->GetTransform()->GetLocal());
	EXPECT_EQ(system->GetLastLevels().size(), 2u);
	ExpectMatrixNear(orphan->GetTransform()->GetWorld(), Matrix4::TranslationMatrix({5, 0, 1}));

	scene->RemoveNode(parent);
	Frame();
	EXPECT_EQ(orphan->GetTransform()->GetParent(), nullptr);
	Frame();
	ExpectMatrixNear(orphan->GetTransform()->GetWorld(), orphan->GetTransform()->GetLocal());
}

TEST_P(TransformSystemTest, ParentHeldByAnotherSystemIsIgnored) {
	shared_ptr<Scene> other(new Scene);
	other->AddSystem(new TransformSystem);
	auto *far = new Node("far");
	far->AddComponent(new Transform(Vector3(100, 0, 0)));
	other->AddNode(far);
	other->UpdateAndCommitWaitAll();
	// Slots of the other system beyond this one's lists.
	for (int i = 0; i < 10; ++i) {
		auto *filler = new Node("filler");
		filler->AddComponent(new Transform);
		other->AddNode(filler);
	}
	other->UpdateAndCommitWaitAll();
	Node *near = Add("near", {0, 1, 0}, far);
	Frame();
	EXPECT_EQ(near->GetTransform()->GetParent(), far);
	ExpectMatrixNear(near->GetTransform()->GetWorld(), near->GetTransform()->GetLocal());
	other->Dispose();
}

// The levels are kept from commit to commit while nothing changes; every change of the hierarchy,
// including those made where this system cannot see them, reaches the next commit. Each change
// comes alone, after frames in which nothing changed.
TEST_P(TransformSystemTest, LevelsFollowEveryChangeOfTheHierarchy) {
	Node *a = Add("a", {1, 0, 0});
	Node *b = Add("b", {2, 0, 0});
	Node *child = Add("child", {0, 1, 0}, a);
	Node *c = Add("c", {3, 0, 0});
	Node *late = nullptr;
	const auto steady = [&] {
		for (int i = 0; i < 3; ++i)
			Frame();
	};
	steady();
	ExpectMatrixNear(child->GetTransform()->GetWorld(), Matrix4::TranslationMatrix({1, 1, 0}));
	child->GetTransform()->SetParent(b);
	Frame();
	Frame();
	ExpectMatrixNear(child->GetTransform()->GetWorld(), Matrix4::TranslationMatrix({2, 1, 0}));
	steady();
	// A node leaving the scene takes its place in the levels with it.
	scene->RemoveNode(b);
	Frame();
	Frame();
	ExpectMatrixNear(child->GetTransform()->GetWorld(), Matrix4::TranslationMatrix({0, 1, 0}));
	steady();
	late = Add("late", {0, 0, 5}, c);
	Frame();
	ExpectMatrixNear(late->GetTransform()->GetWorld(), Matrix4::TranslationMatrix({3, 0, 5}));

	// A parent node in no scene gains a Transform: nothing tells this system.
	shared_ptr<Node> loose(new Node("loose"));
	Node *grounded = Add("grounded", {0, 0, 2}, loose.get());
	steady();
	ExpectMatrixNear(grounded->GetTransform()->GetWorld(), Matrix4::TranslationMatrix({0, 0, 2}));
	loose->AddComponent(new Transform(Vector3(0, 7, 0)));
	Frame();
	ExpectMatrixNear(grounded->GetTransform()->GetWorld(), Matrix4::TranslationMatrix({0, 7, 2}));
}

// A system kept after its scene has ended still commits the levels it kept; a transform taken off
// its node meanwhile (no system hears of it) must still be there to read.
TEST_P(TransformSystemTest, KeptLevelsOutliveTheSceneAndItsComponents) {
	Node *root = Add("root", {1, 0, 0});
	Node *child = Add("child", {0, 1, 0}, root);
	Frame();
	Frame();
	shared_ptr<TransformSystem> kept(system);
	shared_ptr<Node> held(child);
	scene.reset();
	child->RemoveComponent(child->GetTransform());
	EXPECT_EQ(child->GetTransform(), nullptr);
	kept->Commit();
	tasks.WaitAllTasks();
	system = nullptr;
}

TEST_P(TransformSystemTest, StaticNodeKeepsItsAttachmentMatrix) {
	Node *node = Add("static", {1, 0, 0}, nullptr, true);
	Frame();
	EXPECT_EQ(system->GetTransformedNodeCount(), 0u);
	Transform *t = node->GetTransform();
	t->SetPosition({2, 0, 0});
	Frame();
	EXPECT_EQ(t->GetPosition(), Vector3(2, 0, 0));
	ExpectMatrixNear(t->GetWorld(), Matrix4::TranslationMatrix({1, 0, 0}));
	// Detached and attached again: a new slot, computed afresh.
	const uint32_t slots = system->GetSlotCount();
	// The flag applies in the system's commit, the detach or attach it asks for in the next one.
	t->SetEnabled(false);
	Frame();
	Frame();
	t->SetEnabled(true);
	Frame();
	Frame();
	EXPECT_EQ(system->GetSlotCount(), slots + 1);
	ExpectMatrixNear(t->GetWorld(), Matrix4::TranslationMatrix({2, 0, 0}));
}

TEST_P(TransformSystemTest, SlotsAreNeverReused) {
	Node *node = Add("node");
	Frame();
	const uint32_t slots = system->GetSlotCount();
	Transform *t = node->GetTransform();
	for (int i = 0; i < 2; ++i) {
		t->SetEnabled(false);
		Frame();
		Frame();
		EXPECT_EQ(t->GetTransformSystem(), nullptr);
		t->SetEnabled(true);
		Frame();
		Frame();
	}
	EXPECT_EQ(system->GetSlotCount(), slots + 2);
	EXPECT_EQ(t->GetSlot(), slots + 1);
	EXPECT_EQ(system->GetTransformedNodeCount(), 1u);
}

TEST_P(TransformSystemTest, PreviousWorldIsTheLastCommitsWorld) {
	Node *node = Add("node", {1, 0, 0});
	Frame();
	Transform *t = node->GetTransform();
	// Right after the attachment, and after a commit in which it did not move.
	ExpectMatrixNear(t->GetPreviousWorld(), t->GetWorld());
	Frame();
	ExpectMatrixNear(t->GetPreviousWorld(), t->GetWorld());
	t->SetPosition({4, 0, 0});
	EXPECT_EQ(t->GetPosition(), Vector3(1, 0, 0)); // queued until the commit
	Frame();
	ExpectMatrixNear(t->GetPreviousWorld(), Matrix4::TranslationMatrix({1, 0, 0}));
	ExpectMatrixNear(t->GetWorld(), Matrix4::TranslationMatrix({4, 0, 0}));
}

TEST_P(TransformSystemTest, ModifiersRewriteTheCurrentMatrixForOneFrame) {
	Node *parent = Add("parent");
	Node *child = Add("child", {0, 1, 0}, parent);
	Frame();
	shared_ptr<ShiftModifier> modifier(new ShiftModifier);
	parent->AddComponent(modifier.get());
	auto *not_a_modifier = new test::TestComponent("TransformModifier");
	parent->AddComponent(not_a_modifier);
	Frame();
	EXPECT_EQ(system->GetModifiers().size(), 1u);
	EXPECT_EQ(not_a_modifier->GetSceneSystem(), nullptr);
	Frame();
	ExpectMatrixNear(parent->GetTransform()->GetWorld(), Matrix4::TranslationMatrix({1, 0, 0}));
	ExpectMatrixNear(parent->GetTransform()->GetPreviousWorld(), Matrix4::TranslationMatrix({1, 0, 0}));
	// The child follows the computed matrix, not the modified one.
	ExpectMatrixNear(child->GetTransform()->GetWorld(), Matrix4::TranslationMatrix({0, 1, 0}));
	const std::vector<TransformSystem::PanelValue> panel = system->GetDebugPanelValues();
	ASSERT_EQ(panel.size(), 2u);
	EXPECT_STREQ(panel[0].label, "# Transformed nodes");
	EXPECT_STREQ(panel[0].value.text(), "2");
	EXPECT_STREQ(panel[1].label, "# Transform modifiers");
	EXPECT_STREQ(panel[1].value.text(), "1");

	// Without the modifier the node keeps moving; without its Transform it leaves the list.
	parent->RemoveComponent(modifier.get());
	Frame();
	EXPECT_TRUE(system->GetModifiers().empty());
	EXPECT_EQ(system->GetTransformedNodeCount(), 2u);
	ExpectMatrixNear(parent->GetTransform()->GetWorld(), Matrix4::Identity);
	parent->RemoveComponent(parent->GetTransform());
	Frame();
	EXPECT_EQ(system->GetTransformedNodes(), std::vector<Node *>{child});
}

TEST_P(TransformSystemTest, OnlyRealTransformsTakeSlots) {
	auto *node = new Node("impostor");
	auto *impostor = new test::TestComponent("Transform");
	node->AddComponent(impostor);
	scene->AddNode(node);
	Frame();
	EXPECT_EQ(impostor->GetSceneSystem(), nullptr);
	EXPECT_EQ(node->GetTransform(), nullptr);
	EXPECT_EQ(system->GetSlotCount(), 0u);
}

TEST_P(TransformSystemTest, EmptySystemCommits) {
	Frame();
	EXPECT_TRUE(system->WaitCommit(false));
	EXPECT_TRUE(system->GetLastLevels().empty());
}

TEST_P(TransformSystemTest, WorldMatricesHandedInApplyAtTheNextCommit) {
	Node *parent = Add("parent", {10, 0, 0});
	Node *moving = Add("moving", {0, 0, 0}, parent);
	Node *fixed = Add("fixed", {0, 0, 0}, nullptr, true);
	Frame();
	const Matrix4 target = Matrix4::TranslationMatrix({10, 5, 0});
	// From other threads, before the commit.
	std::thread first([&] { system->QueueWorldMatrix(moving->GetTransform(), target); });
	std::thread second([&] { system->QueueWorldMatrix(fixed->GetTransform(), target); });
	first.join();
	second.join();
	ExpectMatrixNear(moving->GetTransform()->GetWorld(), Matrix4::TranslationMatrix({10, 0, 0}));
	Frame();
	// The local values follow relative to the parent; both show the matrix.
	EXPECT_NEAR(moving->GetTransform()->GetPosition().y, 5, 1e-5f);
	EXPECT_NEAR(moving->GetTransform()->GetPosition().x, 0, 1e-5f);
	ExpectMatrixNear(moving->GetTransform()->GetWorld(), target);
	ExpectMatrixNear(fixed->GetTransform()->GetWorld(), target);
	// A transform the system does not hold is passed over.
	shared_ptr<Transform> loose(new Transform);
	system->QueueWorldMatrix(loose.get(), target);
	system->QueueWorldMatrix(nullptr, target);
	Frame();
	EXPECT_EQ(loose->GetPosition(), Vector3::Zero);
}

INSTANTIATE_TEST_SUITE_P(Workers, TransformSystemTest, ::testing::Values(0, 4));

} // namespace
} // namespace vx::core
