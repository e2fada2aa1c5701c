// The engine's physics functions and the physics rows of the component factory forward to the
// factory of the physics plug-in, and make nothing without one.
#include "engine/scene/nodes/component_factory.h"
#include "engine/scene/nodes/core_components.h"
#include "engine/scene/physics/physic_system_plugin.h"
#include "tests/engine/scene/physics/physics_doubles.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

// Checks that the Make functions and the rows of the component factory both go through the one
// plug-in set by SetPhysicSystemPlugin, and that both give null while none is set. The two tests
// walk the same list of names, and the second matches its expected results to them by position.
const char *const physics_rows[] = {
    "vx::core::RigidBody",       "vx::core::BoxCollision",  "vx::core::CapsuleCollision", "vx::core::SphereCollision",
    "vx::core::ConvexCollision", "vx::core::MeshCollision", "vx::core::SphericalJoint",   "vx::core::D6Joint"};

class PhysicSystemPluginTest : public ::testing::Test {
protected:
	void SetUp() override { core::RegisterPhysicComponents(factory); }
	// The plug-in setting outlives a test, while the plug-in itself is a local of the test that
	// set it. Clearing it here keeps the next test from calling an object that is gone.
	void TearDown() override { core::SetPhysicSystemPlugin(nullptr); }

	core::ComponentFactory factory;
};

TEST_F(PhysicSystemPluginTest, WithoutAPluginNothingIsMade) {
	// The nulls below mean something only when no plug-in is set, so the test stops here
	// otherwise.
	ASSERT_EQ(core::GetPhysicSystemPlugin(), nullptr);
	EXPECT_EQ(core::MakePhysicSystem(), nullptr);
	EXPECT_EQ(core::MakeRigidBody(), nullptr);
	EXPECT_EQ(core::MakeBoxCollision(), nullptr);
	EXPECT_EQ(core::MakeCapsuleCollision(), nullptr);
	EXPECT_EQ(core::MakeSphereCollision(), nullptr);
	EXPECT_EQ(core::MakeConvexCollision(), nullptr);
	EXPECT_EQ(core::MakeMeshCollision(), nullptr);
	EXPECT_EQ(core::MakeSphericalJoint(), nullptr);
	EXPECT_EQ(core::MakeD6Joint(), nullptr);
	for (const char *row : physics_rows)
		EXPECT_EQ(factory.Make(row), nullptr) << row;
}

TEST_F(PhysicSystemPluginTest, ThePluginsFactoryMakesEveryPhysicsObject) {
	RecordingPhysicSystemPlugin plugin;
	core::SetPhysicSystemPlugin(&plugin);
	shared_ptr<core::IPhysicSystem> system(core::MakePhysicSystem());
	ASSERT_NE(system, nullptr);
	EXPECT_EQ(system->GetImplementationName(), "Recording");
	EXPECT_EQ(plugin.made, 1);

	// The rows forward to the same factory; what it cannot make stays null.
	const bool makes[] = {true, true, false, false, false, false, true, false};
	// The recording plug-in makes the entries at 0, 1 and 6: rigid body, box and spherical joint.
	for (size_t i = 0; i < std::size(physics_rows); ++i) {
		shared_ptr<core::Component> made(factory.Make(physics_rows[i]));
		EXPECT_EQ(made != nullptr, makes[i]) << physics_rows[i];
		if (made)
			EXPECT_EQ(made->GetAspect(), factory.GetComponentInfo(physics_rows[i])->GetAspect()) << physics_rows[i];
	}
	// Requests are counted, including those that came back null: one for the system and eight for
	// the rows make 9.
	EXPECT_EQ(plugin.made, 9);
	shared_ptr<core::RigidBody> body(core::MakeRigidBody());
	EXPECT_EQ(body->GetAspect(), "Dynamics");
}

} // namespace
} // namespace vx::test
