#include "engine/scene/transforms/transform_system.h"

#include "engine/scene/transforms/transform_modifier.h"
#include "tests/engine/scene/scene_doubles.h"
#include "tests/engine/scene/transform_fixture.h"

#include <cstring>
#include <thread>
#include <vector>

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
	// Detached and attached again: its slot again, computed afresh.
	const uint32_t slots = system->GetSlotCount();
	// The flag applies in the system's commit, the detach or attach it asks for in the next one.
	t->SetEnabled(false);
	Frame();
	Frame();
	t->SetEnabled(true);
	Frame();
	Frame();
	EXPECT_EQ(system->GetSlotCount(), slots);
	ExpectMatrixNear(t->GetWorld(), Matrix4::TranslationMatrix({2, 0, 0}));
}

TEST_P(TransformSystemTest, FreedSlotsAreReusedAndShowTheirNewTransform) {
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
	EXPECT_EQ(system->GetSlotCount(), slots);
	EXPECT_EQ(system->GetTransformedNodeCount(), 1u);

	// A node removed and another added in one commit: the new one takes the slot, with its own
	// matrices from its first frame, and the kept node moves on as before.
	Node *gone = Add("gone", {5, 0, 0});
	Frame();
	const uint32_t gone_slot = gone->GetTransform()->GetSlot();
	scene->RemoveNode(gone);
	Node *came = Add("came", {0, 7, 0}, node);
	t->SetPosition({1, 0, 0});
	Frame();
	EXPECT_EQ(came->GetTransform()->GetSlot(), gone_slot);
	ExpectMatrixNear(came->GetTransform()->GetWorld(), Matrix4::TranslationMatrix({1, 7, 0}));
	ExpectMatrixNear(system->GetWorldAt(gone_slot), Matrix4::TranslationMatrix({1, 7, 0}));
	ExpectMatrixNear(t->GetWorld(), Matrix4::TranslationMatrix({1, 0, 0}));
}

// Nodes spawned and removed every frame (bullets, particles) keep the lists at the count held at
// once, however many frames go by.
TEST_P(TransformSystemTest, SpawningAndRemovingEveryFrameKeepsTheSlotCountFlat) {
	Node *root = Add("root");
	Frame();
	std::vector<Node *> alive;
	const auto frames = [&](int count) {
		for (int frame = 0; frame < count; ++frame) {
			for (int i = 0; i < 8; ++i)
				alive.push_back(Add("bullet", {float(i), 0, 0}, i % 2 ? root : nullptr));
			while (alive.size() > 24) {
				scene->RemoveNode(alive.front());
				alive.erase(alive.begin());
			}
			Frame();
		}
	};
	frames(10);
	const uint32_t after_ten = system->GetSlotCount();
	frames(100);
	EXPECT_EQ(system->GetSlotCount(), after_ten);
	EXPECT_LE(after_ten, 1u + 24u + 8u);
	for (Node *node : alive)
		EXPECT_EQ(node->GetTransform()->GetTransformSystem(), system);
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

// The world of a chain is the product of its fresh local matrices, bit for bit, after every setter
// of the middle node, after frames in which nothing changed, after a change of parent and after a
// matrix handed in: a kept local matrix is never out of date.
TEST_P(TransformSystemTest, KeptLocalMatricesFollowEverySetterExactly) {
	Node *root = Add("root", {1, 2, 3});
	Node *middle = Add("middle", {0, 1, 0}, root);
	Node *leaf = Add("leaf", {0, 0, 2}, middle);
	Node *other = Add("other", {5, 0, 0});
	Transform *m = middle->GetTransform();
	const auto expect_exact = [&](const char *step) {
		SCOPED_TRACE(step);
		Frame();
		const Transform *above = m->GetParent() ? m->GetParent()->GetTransform() : nullptr;
		const Matrix4 middle_world = above ? above->GetLocal() * m->GetLocal() : m->GetLocal();
		const Matrix4 expected = middle_world * leaf->GetTransform()->GetLocal();
		const Matrix4 world = leaf->GetTransform()->GetWorld();
		EXPECT_EQ(std::memcmp(world.e, expected.e, sizeof(world.e)), 0);
		const Matrix4 kept = m->GetWorld();
		EXPECT_EQ(std::memcmp(kept.e, middle_world.e, sizeof(kept.e)), 0);
	};
	expect_exact("first frame");
	root->GetTransform()->SetRotation({0.3f, 0.2f, 0.1f});
	expect_exact("the root turned");
	m->SetPosition({0.5f, 1, -1});
	expect_exact("position");
	m->SetRotation({0, 1.25f, 0});
	expect_exact("rotation");
	expect_exact("nothing changed");
	m->SetScale({2, 1, 0.5f});
	expect_exact("scale");
	m->SetLocal(Matrix4::TransformationMatrix({3, 0, 0}, Matrix3::FromEuler({0.5f, 0, 0}), {1, 2, 1}));
	expect_exact("local");
	m->SetWorld(Matrix4::TranslationMatrix({0, 7, 0}));
	expect_exact("world");
	m->SetParent(other);
	expect_exact("new parent");
	system->QueueWorldMatrix(m, Matrix4::TranslationMatrix({1, 1, 1}));
	expect_exact("handed in");
	expect_exact("nothing changed again");
}

INSTANTIATE_TEST_SUITE_P(Workers, TransformSystemTest, ::testing::Values(0, 4));

} // namespace
} // namespace vx::core
