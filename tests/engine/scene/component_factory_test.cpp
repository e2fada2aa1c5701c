/*
 * Checks the table of component kinds that start-up registers and the factory's answers from it.
 * The fixture fills a factory through the five registration functions, and the tests compare it
 * with a table written out by hand, make components by name and try to register more. Row order
 * matters, because rows are compared by index and a later registration is expected behind them.
 * Having a row does not mean that a component can be made.
 */
#include "engine/scene/nodes/component_factory.h"

#include "engine/navigation/navigation_registration.h"
#include "engine/scene_script/script_types.h"
#include "engine/scene/nodes/core_components.h"
#include "engine/scene/transforms/transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::core {
namespace {

// What one ComponentInfo should report, with the required aspects as std::string so that whole
// lists compare with ==.
struct Row {
	const char *name;
	const char *aspect;
	uint32_t compatibility;
	bool multiple;
	std::vector<std::string> required;
};

// The table start-up leaves, in registration order.
const Row core_table[] = {
    {"vx::core::Environment", "Environment", 1, false, {}},
    {"vx::core::Transform", "Transform", 2, false, {}},
    {"vx::core::Light", "Light", 2, false, {"Transform"}},
    {"vx::core::Camera", "Camera", 2, false, {"Transform"}},
    {"vx::core::Object", "Renderable", 2, true, {"Transform"}},
    {"vx::core::Terrain", "Renderable", 2, true, {"Transform"}},
    {"vx::core::Decorator", "Renderable", 2, true, {"Transform"}},
    {"vx::core::Instance", "Instance", 2, true, {"Transform"}},
    {"vx::core::LogicScript", "LogicScript", 3, true, {}},
    {"vx::core::RenderScript", "RenderScript", 3, true, {}},
    {"vx::core::Navigation", "Navigation", 3, false, {}},
    {"vx::core::SharpenPostProcess", "PostProcess", 2, true, {}},
    {"vx::core::RadialBlurPostProcess", "PostProcess", 2, true, {}},
    {"vx::core::ChromaticDispersionPostProcess", "PostProcess", 2, true, {}},
    {"vx::core::HSLPostProcess", "PostProcess", 2, true, {}},
    {"vx::core::RigidBody", "Dynamics", 2, false, {"Transform"}},
    {"vx::core::BoxCollision", "Collision", 2, true, {}},
    {"vx::core::CapsuleCollision", "Collision", 2, true, {}},
    {"vx::core::SphereCollision", "Collision", 2, true, {}},
    {"vx::core::ConvexCollision", "Collision", 2, true, {}},
    {"vx::core::MeshCollision", "Collision", 2, true, {}},
    {"vx::core::SphericalJoint", "Joint", 2, true, {}},
    {"vx::core::D6Joint", "Joint", 2, true, {}},
};

// gtest builds a new fixture for each test, so the row that one test adds does not reach the
// others.
class ComponentFactoryTest : public ::testing::Test {
protected:
	void SetUp() override {
		// As start-up runs them.
		RegisterCoreComponents(factory);
		// Registration appends, so the order of these calls is the order of the rows; swapping two
		// of them would break the comparison by index.
		RegisterSceneScriptComponents(factory);
		RegisterNavigationComponents(factory);
		RegisterPostProcessComponents(factory);
		RegisterPhysicComponents(factory);
	}
	ComponentFactory factory;
};

TEST_F(ComponentFactoryTest, StartUpTableRowByRow) {
	const shared_array_list<ComponentInfo *> &infos = factory.GetComponentInfos();
	// Has to stop the test on a mismatch: the loop runs to infos.size() and would read past
	// core_table if the factory held more rows.
	ASSERT_EQ(infos.size(), std::size(core_table));
	for (uint32_t i = 0; i < infos.size(); ++i) {
		const Row &row = core_table[i];
		const ComponentInfo *info = infos[i];
		SCOPED_TRACE(row.name);
		EXPECT_STREQ(info->GetName().text(), row.name);
		EXPECT_STREQ(info->GetAspect().text(), row.aspect);
		EXPECT_EQ(info->GetCompatibility().get(), row.compatibility);
		EXPECT_EQ(info->GetAllowsMultipleInstance(), row.multiple);
		std::vector<std::string> required;
		for (const string &aspect : info->GetRequiredAspects())
			required.push_back(aspect.text());
		EXPECT_EQ(required, row.required);
		// The lookup by name must lead to the same object as the list, not to an equal copy.
		EXPECT_EQ(factory.GetComponentInfo(row.name), info);
	}
}

TEST_F(ComponentFactoryTest, MakeAnswersAFreshComponentOrNull) {
	shared_ptr<Component> made(factory.Make("vx::core::Transform"));
	ASSERT_NE(made, nullptr);
	EXPECT_STREQ(made->GetAspect().text(), "Transform");
	EXPECT_EQ(made->GetNode(), nullptr);
	EXPECT_TRUE(made->GetEnabled());
	// The shared_ptr above holds the one reference, so the factory keeps none and the component
	// goes with its caller.
	EXPECT_EQ(made->get_refcount(), 1);
	// Unknown, differently cased, empty, null, and kinds whose classes or plug-in are missing.
	for (const char *name : {"vx::core::NoSuch", "vx::core::transform", "", static_cast<const char *>(nullptr),
	                         "vx::core::RigidBody", "vx::core::D6Joint"})
		EXPECT_EQ(factory.Make(name), nullptr) << (name ? name : "null");
	// Here the row itself is not found, as names are matched by case. RigidBody and D6Joint
	// differ: they have rows, but Make still answers null.
	EXPECT_EQ(factory.GetComponentInfo("vx::core::transform"), nullptr);
}

TEST_F(ComponentFactoryTest, SecondRegistrationOfANameIsRefusedAndTheFirstStays) {
	ComponentInfo *first = factory.GetComponentInfo("vx::core::Transform");
	// Every argument but the name differs from a plain repeat, so an overwritten row would show in
	// the aspect checked below.
	EXPECT_EQ(factory.Register("vx::core::Transform", "Other", nullptr, SceneCompatibleComponent, true), nullptr);
	EXPECT_EQ(factory.GetComponentInfo("vx::core::Transform"), first);
	EXPECT_STREQ(first->GetAspect().text(), "Transform");
	EXPECT_EQ(factory.GetComponentInfos().size(), std::size(core_table));

	// A plug-in's row goes to the end; its required aspects are copied up to the null.
	const char *const required[] = {"Transform", "Renderable", nullptr};
	ComponentInfo *added = factory.Register("plugin::Thing", "Thing", nullptr, NonCompatibleComponent, true, required);
	ASSERT_NE(added, nullptr);
	// Indexes start at 0, so the size of the start-up table is the index of the first row after
	// it.
	EXPECT_EQ(factory.GetComponentInfos()[std::size(core_table)], added);
	// Two, not three: the closing null ends the list and is not copied. The check stops the test
	// before index 1 is read from a shorter list.
	ASSERT_EQ(added->GetRequiredAspects().size(), 2u);
	EXPECT_STREQ(added->GetRequiredAspects()[1].text(), "Renderable");
	EXPECT_EQ(factory.Make("plugin::Thing"), nullptr); // no factory function
}

} // namespace
} // namespace vx::core
