#include "engine/scene/scene_types.h"

#include "engine/reflection/basic_types.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_field.h"
#include "engine/reflection/type_registry.h"
#include "engine/reflection/type_value.h"
#include "tests/engine/scene/scene_doubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::core {
namespace {

std::vector<std::string> FieldNames(const Type *type) {
	std::vector<std::string> names;
	for (uint32_t i = 0; i < type->GetFieldCount(); ++i)
		names.push_back(type->GetFieldName(i));
	return names;
}

TEST(SceneTypesTest, PropertiesInOrder) {
	TypeRegistry registry;
	RegisterBasicTypes(registry);
	RegisterSceneTypes(registry);
	EXPECT_EQ(FieldNames(registry.FindType("vx::core::Node")),
	          (std::vector<std::string>{"Enabled", "IsStatic", "Name", "DoNotInstantiate", "UseForNavigation"}));
	EXPECT_EQ(FieldNames(registry.FindType("vx::core::Component")),
	          (std::vector<std::string>{"Enabled", "ShowInEditor"}));
	EXPECT_EQ(FieldNames(registry.FindType("vx::core::Transform")),
	          (std::vector<std::string>{"Position", "Rotation", "Scale"}));
}

// A property written while the node is in a scene waits for the commit, like its setter.
TEST(SceneTypesTest, PropertiesAreDeferredInAScene) {
	TypeRegistry registry;
	RegisterBasicTypes(registry);
	RegisterSceneTypes(registry);
	const Type *type = registry.FindType("vx::core::Node");
	shared_ptr<Scene> scene(new Scene);
	shared_ptr<Node> node(new Node("before"));
	scene->AddNode(node);
	const string name("after");
	const bool off = false;
	EXPECT_TRUE(type->GetField("Name")->Set(node.get(), TypeValue(registry.FindType("vx::string"), &name)));
	EXPECT_TRUE(type->GetField("Enabled")->Set(node.get(), TypeValue(registry.FindType("bool"), &off)));
	EXPECT_EQ(node->GetName(), "before");
	EXPECT_TRUE(node->GetEnabled());
	scene->Commit();
	scene->WaitCommit();
	EXPECT_EQ(node->GetName(), "after");
	EXPECT_FALSE(node->GetEnabled());
	string read;
	type->GetField("Name")->Get(node.get(), &read);
	EXPECT_EQ(read, "after");
}

} // namespace
} // namespace vx::core
