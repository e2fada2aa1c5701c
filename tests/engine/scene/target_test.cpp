// The Target modifier: the node's world axes turned towards its target after every commit, its
// translation kept and its local values untouched; dead, missing or Transform-less targets change
// nothing.
#include "engine/scene/nodes/target.h"

#include "engine/math/matrix3.h"
#include "tests/engine/scene/transform_fixture.h"

#include <cmath>

namespace vx::core {
namespace {

using test::ExpectMatrixNear;
using test::TransformSceneTest;

using TargetTest = TransformSceneTest;
INSTANTIATE_TEST_SUITE_P(Workers, TargetTest, ::testing::Values(0, 4));

void ExpectNear(const Vector3 &actual, const Vector3 &expected) {
	EXPECT_NEAR(actual.x, expected.x, 1e-5f);
	EXPECT_NEAR(actual.y, expected.y, 1e-5f);
	EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

struct AimCase {
	const char *name;
	Vector3 eye, aimed, scale, rotation;
	Vector3 x, y, z;
};

TEST_P(TargetTest, TheAxesTurnTowardsTheTarget) {
	const float s = 0.75f / std::sqrt(0.75f * 0.75f + 25.f), c = 5.f / std::sqrt(0.75f * 0.75f + 25.f);
	const AimCase cases[] = {
	    {"ahead and right",
	     Vector3::Zero,
	     {0.75f, 0, 5},
	     Vector3::One,
	     Vector3::Zero,
	     {c, 0, -s},
	     {0, 1, 0},
	     {s, 0, c}},
	    {"straight up", {1, 2, 3}, {1, 9, 3}, Vector3::One, Vector3::Zero, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
	    {"scaled twice", Vector3::Zero, {0, 0, -4}, {2, 2, 2}, Vector3::Zero, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
	    {"rotated before", Vector3::Zero, {0, 0, 3}, Vector3::One, {0.5f, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
	    {"itself", {4, 0, 0}, {4, 0, 0}, {3, 3, 3}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
	};
	for (const AimCase &k : cases) {
		SCOPED_TRACE(k.name);
		Node *eye = Add("eye", k.eye);
		eye->GetTransform()->SetScale(k.scale);
		eye->GetTransform()->SetRotation(k.rotation);
		Node *aimed = std::string(k.name) == "itself" ? eye : Add("aimed", k.aimed);
		auto *target = new Target;
		eye->AddComponent(target);
		target->SetTarget(aimed);
		Frame();
		const Matrix4 world = eye->GetTransform()->GetWorld();
		ExpectNear(world.GetX(), k.x);
		ExpectNear(world.GetY(), k.y);
		ExpectNear(world.GetZ(), k.z);
		ExpectNear(world.GetTranslation(), k.eye);
		EXPECT_EQ(eye->GetTransform()->GetRotation(), k.rotation) << "the local values stay";
		EXPECT_EQ(eye->GetTransform()->GetScale(), k.scale);
		scene->RemoveNode(eye);
		scene->RemoveNode(aimed);
		Frame();
	}
}

// The target follows a moving node at every commit; a child of the turned node is placed by its
// parent's unturned matrix.
TEST_P(TargetTest, ChildrenSeeTheUnturnedMatrix) {
	Node *eye = Add("eye", {0, 0, 1});
	Node *child = Add("child", {1, 0, 0}, eye);
	Node *aimed = Add("aimed", {0, 0, -5});
	auto *target = new Target;
	eye->AddComponent(target);
	target->SetTarget(aimed);
	Frame();
	ExpectNear(eye->GetTransform()->GetWorld().GetZ(), {0, 0, -1});
	ExpectNear(child->GetTransform()->GetWorld().GetTranslation(), {1, 0, 1});
	aimed->GetTransform()->SetPosition({5, 0, 1});
	Frame();
	ExpectNear(eye->GetTransform()->GetWorld().GetZ(), {1, 0, 0});
}

// Held by the transform system, the setter waits for its commit; a dead target, a target
// without a Transform and an emptied target leave the matrix as the levels made it.
TEST_P(TargetTest, UnusableTargetsChangeNothing) {
	Node *eye = Add("eye", {0, 0, 0});
	eye->GetTransform()->SetRotation({0, 0.5f, 0});
	shared_ptr<Node> aimed(Add("aimed", {0, 0, -5}));
	auto *target = new Target;
	EXPECT_EQ(target->GetAspect(), "TransformModifier");
	EXPECT_EQ(target->GetState(), Ready);
	target->SetTarget(aimed.get());
	EXPECT_EQ(target->GetTarget(), aimed.get()) << "free, it applies at once";
	eye->AddComponent(target);
	Frame();
	const Matrix4 unturned = eye->GetTransform()->GetLocal();
	ExpectNear(eye->GetTransform()->GetWorld().GetZ(), {0, 0, -1});

	target->SetTarget(nullptr);
	EXPECT_EQ(target->GetTarget(), aimed.get()) << "held, it waits for the commit";
	Frame();
	EXPECT_EQ(target->GetTarget(), nullptr);
	ExpectMatrixNear(eye->GetTransform()->GetWorld(), unturned);

	shared_ptr<Node> bare(new Node("bare"));
	scene->AddNode(bare.get());
	target->SetTarget(bare.get());
	Frame();
	EXPECT_EQ(target->GetTarget(), bare.get());
	ExpectMatrixNear(eye->GetTransform()->GetWorld(), unturned);

	target->SetTarget(aimed.get());
	Frame();
	scene->RemoveNode(aimed.get());
	aimed.reset();
	Frame();
	EXPECT_EQ(target->GetTarget(), nullptr) << "gone with its node";
	ExpectMatrixNear(eye->GetTransform()->GetWorld(), unturned);
}

// A node given as target and dropped before the setter runs is still a valid node when it runs.
TEST_P(TargetTest, ATargetDroppedBeforeTheCommitIsHeldByTheCall) {
	Node *eye = Add("eye");
	auto *target = new Target;
	eye->AddComponent(target);
	Frame();
	{
		shared_ptr<Node> passing(new Node("passing"));
		target->SetTarget(passing.get());
	}
	Frame();
	EXPECT_EQ(target->GetTarget(), nullptr);
}

} // namespace
} // namespace vx::core
