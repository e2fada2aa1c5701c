// A thousand nodes in a five-level hierarchy committed for fifty frames, one root moved and one
// parent changed every frame, checked after every commit against a plain recursive product of the
// local matrices, with no task workers and with four.
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "engine/task_system/task_system.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace vx::core {
namespace {

constexpr int frame_count = 50;
// Nodes per level, roots first: 1,000 in all.
constexpr int level_sizes[] = {20, 80, 200, 300, 400};

// Recomputes a world matrix from local matrices alone, with the parent's product on the left, so
// it shares nothing with the levels and batches under test. A node whose parent is missing or has
// no Transform counts as a root, and its local matrix is the result.
Matrix4 ExpectedWorld(Node *node) {
	const Transform *t = node->GetTransform();
	Node *parent = t->GetParent();
	return parent && parent->GetTransform() ? ExpectedWorld(parent) * t->GetLocal() : t->GetLocal();
}

// A failed ASSERT_NEAR leaves only this helper, so the calling test goes on to its next node.
void ExpectNear(const Matrix4 &actual, const Matrix4 &expected, const Node *node, int frame) {
	for (int i = 0; i < 12; ++i)
		ASSERT_NEAR(actual.e[i], expected.e[i], 1e-5f)
		    << "node " << node->GetName().text() << ", element " << i << ", frame " << frame;
}

class TransformMainRoadTest : public ::testing::TestWithParam<int> {
protected:
	void SetUp() override {
		SetTaskSystem(&tasks);
		tasks.CreateWorkers(GetParam());
	}
	// The scene goes while its workers and the global task system still exist; the global pointer
	// is cleared last, before the fixture's own task system is destroyed.
	void TearDown() override {
		scene.reset();
		tasks.DeleteWorkers();
		SetTaskSystem(nullptr);
	}

	task_system tasks;
	shared_ptr<Scene> scene{new Scene};
};

TEST_P(TransformMainRoadTest, WorldMatricesFollowTheHierarchyEveryFrame) {
	std::mt19937 random(69);
	std::uniform_real_distribution<float> unit(-1, 1);
	// Each component lies within spread of base: vector(0.2f, 1) gives values from about 0.8 to
	// 1.2, which stay clear of zero.
	auto vector = [&](float spread, float base) {
		return Vector3(base + spread * unit(random), base + spread * unit(random), base + spread * unit(random));
	};
	scene->AddSystem(new TransformSystem);

	std::vector<std::vector<Node *>> levels;
	std::vector<Node *> moving, fixed;
	for (int level = 0; level < 5; ++level) {
		levels.emplace_back();
		for (int i = 0; i < level_sizes[level]; ++i) {
			auto *node = new Node(("n" + std::to_string(level) + "_" + std::to_string(i)).c_str());
			auto *t = new Transform(vector(1, 0), vector(3, 0), vector(0.2f, 1));
			node->AddComponent(t);
			if (level > 0) {
				// Fans from the first parents, a chain through the last one.
				const std::vector<Node *> &above = levels[level - 1];
				// With 200 nodes under 80, node 198 goes to parent 38 (198 % 80), but node 199
				// goes to parent 79, not 39.
				t->SetParent(i + 1 == level_sizes[level] ? above.back() : above[i % above.size()]);
			}
			// Every tenth leaf is static, 40 of 400, which leaves 960 moving nodes. Static nodes
			// have no children here, so no moving node depends on one.
			const bool is_static = level == 4 && i % 10 == 0;
			node->SetIsStatic(is_static);
			(is_static ? fixed : moving).push_back(node);
			levels.back().push_back(node);
			scene->AddNode(node);
		}
	}
	scene->UpdateAndCommitWaitAll();
	TransformSystem *system = scene->GetTransformSystem();
	ASSERT_NE(system, nullptr);
	EXPECT_EQ(system->GetTransformedNodeCount(), moving.size());

	std::map<Node *, Matrix4> attached;
	// Static nodes must keep these matrices even when their ancestors move later.
	for (Node *node : fixed)
		attached[node] = node->GetTransform()->GetWorld();
	std::map<Node *, Matrix4> last;
	for (Node *node : moving)
		last[node] = node->GetTransform()->GetWorld();

	for (int frame = 0; frame < frame_count; ++frame) {
		// The changes are made between the finished update and the commit, so this frame's commit
		// applies them.
		scene->Update();
		scene->WaitUpdate();
		Node *root = levels[0][frame % levels[0].size()];
		root->GetTransform()->SetPosition(vector(1, 0));
		root->GetTransform()->SetRotation(vector(3, 0));
		// The new parent is always one level up, so no cycle can form and the depth stays five.
		Node *moved = levels[3][random() % levels[3].size()];
		moved->GetTransform()->SetParent(levels[2][random() % levels[2].size()]);
		scene->Commit();
		scene->WaitCommit();

		for (Node *node : moving) {
			const Transform *t = node->GetTransform();
			ExpectNear(t->GetWorld(), ExpectedWorld(node), node, frame);
			// Must come before last is overwritten with this frame's matrix.
			ExpectNear(t->GetPreviousWorld(), last[node], node, frame);
			last[node] = t->GetWorld();
		}
		for (Node *node : fixed)
			ExpectNear(node->GetTransform()->GetWorld(), attached[node], node, frame);
	}
	// Levels of one depth each, deepest last; none larger than a batch.
	const std::vector<TransformSystem::LevelRecord> shape = system->GetLastLevels();
	ASSERT_EQ(shape.size(), 5u);
	for (uint32_t i = 0; i < shape.size(); ++i) {
		EXPECT_EQ(shape[i].depth, i + 1);
		for (uint32_t count : shape[i].batches)
			EXPECT_LE(count, TransformSystem::batch_size);
	}
}

INSTANTIATE_TEST_SUITE_P(Workers, TransformMainRoadTest, ::testing::Values(0, 4));

} // namespace
} // namespace vx::core
