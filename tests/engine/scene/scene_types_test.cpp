// The scene's reflected types: their tables (keys, value types, access, defaults), their base
// chains, and components and nodes written with the generic serializer into every document form
// and read back into fresh objects.
#include "engine/scene/scene_types.h"

#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/shared_ptr_accessor.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_field.h"
#include "engine/reflection/type_registry.h"
#include "engine/reflection/type_value.h"
#include "engine/scene/transform.h"
#include "engine/scene/transform_system.h"
#include "tests/engine/reflection/document_forms.h"
#include "tests/engine/reflection/memory_scope_names.h"
#include "tests/engine/scene/scene_doubles.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace vx::core {
namespace {

using vx::test::DocumentForm;
using vx::test::DocumentRoundTrip;
using vx::test::MemoryDocumentWriter;
using vx::test::MemoryScope;
using vx::test::ScopeNames;
using vx::test::ValueNames;

std::vector<std::string> FieldNames(const Type *type) {
	std::vector<std::string> names;
	for (uint32_t i = 0; i < type->GetFieldCount(); ++i)
		names.push_back(type->GetFieldName(i));
	return names;
}

class SceneTypes : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		static std::once_flag once;
		std::call_once(once, [] {
			TypeRegistry &registry = GetTypeRegistry();
			RegisterBasicTypes(registry);
			RegisterMathTypes(registry);
			RegisterSceneTypes(registry);
		});
	}

	static const Type *Named(const char *name) { return GetTypeRegistry().FindType(name); }

	// Writes the object as the named type into the writer's root.
	static bool Write(IDocumentWriter &writer, const void *object, const char *type) {
		return Serialize(writer, object, Named(type), nullptr, nullptr);
	}
	// The object written into a fresh memory document.
	static MemoryDocumentWriter Written(const void *object, const char *type) {
		MemoryDocumentWriter writer;
		EXPECT_TRUE(Write(writer, object, type));
		return writer;
	}
	// Writes from into a document of the form and reads it back into to.
	static void RoundTrip(DocumentForm form, const void *from, void *to, const char *type) {
		DocumentRoundTrip document(form);
		ASSERT_TRUE(Write(document.Writer(), from, type)) << form;
		IDocumentReader *reader = document.Reload();
		ASSERT_NE(reader, nullptr) << form;
		EXPECT_TRUE(Deserialize(*reader, to, Named(type), nullptr, nullptr)) << form;
	}
};

TEST_F(SceneTypes, FieldTables) {
	struct Row {
		const char *type;
		const char *key;
		const char *value_type;
		bool has_default;
	};
	const Row rows[] = {
	    {"vx::core::Component", "Enabled", "bool", true},
	    {"vx::core::Component", "ShowInEditor", "bool", true},
	    {"vx::core::Transform", "Position", "vx::Vector3", true},
	    {"vx::core::Transform", "Rotation", "vx::Vector3", true},
	    {"vx::core::Transform", "Scale", "vx::Vector3", true},
	    {"vx::core::Node", "Enabled", "bool", true},
	    {"vx::core::Node", "IsStatic", "bool", true},
	    {"vx::core::Node", "Name", "vx::string", false},
	    {"vx::core::Node", "DoNotInstantiate", "bool", true},
	    {"vx::core::Node", "UseForNavigation", "bool", true},
	};
	for (const Row &row : rows) {
		const TypeField *field = Named(row.type)->GetField(row.key);
		ASSERT_NE(field, nullptr) << row.type << " " << row.key;
		EXPECT_STREQ(field->GetType()->GetName(), row.value_type) << row.key;
		EXPECT_EQ(field->HasDefault(), row.has_default) << row.type << " " << row.key;
		EXPECT_EQ(field->GetHint(), nullptr) << row.key;
		EXPECT_NE(field->GetComparator() != nullptr, !row.has_default) << row.key;
	}
	// Every one is a property: no pointer to the value.
	Transform transform;
	for (const char *key : {"Position", "Rotation", "Scale"})
		EXPECT_EQ(Named("vx::core::Transform")->GetField(key)->GetPtr(&transform), nullptr) << key;

	EXPECT_EQ(FieldNames(Named("vx::core::Component")), (std::vector<std::string>{"Enabled", "ShowInEditor"}));
	EXPECT_EQ(FieldNames(Named("vx::core::Transform")), (std::vector<std::string>{"Position", "Rotation", "Scale"}));
	EXPECT_EQ(FieldNames(Named("vx::core::Node")),
	          (std::vector<std::string>{"Enabled", "IsStatic", "Name", "DoNotInstantiate", "UseForNavigation"}));
	for (const char *name : {"vx::core::SceneSystem", "vx::core::TransformSystem", "vx::core::Scene"})
		EXPECT_EQ(Named(name)->GetFieldCount(), 0u) << name;
}

TEST_F(SceneTypes, BaseChainsAndFactories) {
	struct Row {
		const char *type;
		const char *base;
	};
	const Row rows[] = {
	    {"vx::core::Component", "vx::shared_object"},
	    {"vx::core::Transform", "vx::core::Component"},
	    {"vx::core::Node", "vx::shared_object"},
	    {"vx::core::SceneSystem", "vx::shared_object"},
	    {"vx::core::TransformSystem", "vx::core::SceneSystem"},
	    {"vx::core::Scene", "vx::shared_object"},
	};
	for (const Row &row : rows) {
		const Type *type = Named(row.type);
		ASSERT_EQ(type->GetBaseTypeCount(), 1u) << row.type;
		EXPECT_STREQ(type->GetBaseType(0)->GetName(), row.base) << row.type;
		EXPECT_EQ(type->GetFactory(), nullptr) << row.type;
	}
	EXPECT_EQ(Named("vx::shared_object")->GetBaseTypeCount(), 0u);

	const Type *node_pointer = Named("vx::core::sNode");
	EXPECT_EQ(node_pointer->GetSize(), sizeof(shared_ptr<Node>));
	EXPECT_EQ(node_pointer->GetBaseTypeCount(), 0u);
	ASSERT_NE(node_pointer->GetSharedPtrAccessor(), nullptr);
	EXPECT_EQ(node_pointer->GetSharedPtrAccessor()->GetType(), Named("vx::core::Node"));
	shared_ptr<Node> node(new Node("held"));
	{
		TypeValue value(node_pointer, &node);
		EXPECT_EQ(node->get_refcount(), 2);
		EXPECT_EQ(node_pointer->GetSharedPtrAccessor()->Get(value.GetData()), node.get());
	}
	EXPECT_EQ(node->get_refcount(), 1);
}

// The concrete type a component or system was made with casts it to each base at its own address,
// which the Lua binding relies on to push it as its own class.
TEST_F(SceneTypes, ObjectsKnownByABaseCastThroughTheirOwnType) {
	shared_ptr<Transform> transform(new Transform);
	ASSERT_EQ(transform->GetConcreteType(), Named("vx::core::Transform"));
	const Type *component = Named("vx::core::Component");
	const Type *shared = Named("vx::shared_object");
	void *object = static_cast<Component *>(transform.get());
	EXPECT_EQ(transform->GetConcreteType()->Cast(object, component), object);
	EXPECT_EQ(transform->GetConcreteType()->Cast(object, shared), static_cast<shared_object *>(transform.get()));
	EXPECT_TRUE(transform->GetConcreteType()->Inherits(shared));

	shared_ptr<TransformSystem> system(new TransformSystem);
	ASSERT_EQ(system->GetType(), Named("vx::core::TransformSystem"));
	void *as_system = static_cast<SceneSystem *>(system.get());
	EXPECT_EQ(system->GetType()->Cast(as_system, Named("vx::core::SceneSystem")), as_system);
	EXPECT_EQ(system->GetType()->Cast(as_system, shared), static_cast<shared_object *>(system.get()));
	EXPECT_EQ(system->GetType()->Cast(as_system, component), nullptr);
}

TEST_F(SceneTypes, TransformsRoundTripWithDefaultsLeftOut) {
	Transform moved(Vector3(1.5f, -2, 1e-7f), Vector3(0.25f, 3.1415927f, -1), Vector3(2, 2, 0.5f));
	Transform placed(Vector3(4, 5, 6));
	moved.SetEnabled(false);
	for (DocumentForm form : vx::test::kAllForms) {
		for (const Transform *from : {&moved, &placed}) {
			Transform to;
			RoundTrip(form, from, &to, "vx::core::Transform");
			EXPECT_EQ(to.GetPosition(), from->GetPosition()) << form;
			EXPECT_EQ(to.GetRotation(), from->GetRotation()) << form;
			EXPECT_EQ(to.GetScale(), from->GetScale()) << form;
			EXPECT_EQ(to.GetEnabled(), from->GetEnabled()) << form;
			EXPECT_TRUE(to.GetShowInEditor()) << form;
		}
	}
	// Fields at their registered defaults are not written; a base entirely at its defaults gets no
	// scope, while a disabled component writes its base with "Enabled" false.
	MemoryDocumentWriter placed_text = Written(&placed, "vx::core::Transform");
	EXPECT_EQ(ValueNames(placed_text.root), std::vector<std::string>{});
	EXPECT_EQ(ScopeNames(placed_text.root), std::vector<std::string>{"Position"});
	MemoryDocumentWriter moved_text = Written(&moved, "vx::core::Transform");
	EXPECT_EQ(ScopeNames(moved_text.root),
	          (std::vector<std::string>{"vx::core::Component", "Position", "Rotation", "Scale"}));
	EXPECT_EQ(ValueNames(*moved_text.root.children[0]), std::vector<std::string>{"Enabled"});
	EXPECT_EQ(std::get<bool>(*moved_text.root.children[0]->Find("Enabled")), false);
}

TEST_F(SceneTypes, NodesWriteTheirNameAndFlagsOffTheirDefaults) {
	struct Case {
		const char *name;
		bool enabled, is_static, do_not_instantiate, use_for_navigation;
		std::vector<std::string> written;
	};
	const Case cases[] = {
	    {"named", true, false, false, false, {"Name"}},
	    {"", true, false, false, false, {"Name"}},
	    {"static", true, true, false, false, {"IsStatic", "Name"}},
	    {"off", false, false, false, false, {"Enabled", "Name"}},
	    {"all", false, true, true, true, {"Enabled", "IsStatic", "Name", "DoNotInstantiate", "UseForNavigation"}},
	};
	for (const Case &c : cases) {
		shared_ptr<Node> node(new Node(c.name));
		node->SetEnabled(c.enabled);
		node->SetIsStatic(c.is_static);
		node->SetDoNotInstantiate(c.do_not_instantiate);
		node->SetUseForNavigation(c.use_for_navigation);
		EXPECT_EQ(ValueNames(Written(node.get(), "vx::core::Node").root), c.written) << c.name;
		for (DocumentForm form : vx::test::kAllForms) {
			shared_ptr<Node> read(new Node("old"));
			read->SetIsStatic(!c.is_static);
			RoundTrip(form, node.get(), read.get(), "vx::core::Node");
			EXPECT_EQ(std::string(read->GetName().text()), c.name) << form;
			EXPECT_EQ(read->GetEnabled(), c.enabled) << form << " " << c.name;
			EXPECT_EQ(read->GetIsStatic(), c.is_static) << form << " " << c.name;
			EXPECT_EQ(read->GetDoNotInstantiate(), c.do_not_instantiate) << form << " " << c.name;
			EXPECT_EQ(read->GetUseForNavigation(), c.use_for_navigation) << form << " " << c.name;
		}
	}
}

// A name of the wrong kind fails that field and keeps the node's name; the other fields still read.
TEST_F(SceneTypes, AValueOfTheWrongKindFailsOnlyItsField) {
	MemoryDocumentWriter writer;
	writer.root.Set("Name", 12).Set("IsStatic", true);
	vx::test::MemoryDocumentReader reader(writer.root);
	shared_ptr<Node> node(new Node("kept"));
	EXPECT_FALSE(Deserialize(reader, node.get(), Named("vx::core::Node"), nullptr, nullptr));
	EXPECT_EQ(node->GetName(), "kept");
	EXPECT_TRUE(node->GetIsStatic());
}

// A field read into a component of a running scene shows only after the commit, like its setter.
TEST_F(SceneTypes, FieldsReadIntoAComponentInASceneApplyAtTheCommit) {
	shared_ptr<Scene> scene(new Scene);
	scene->SetupCoreSystemsAndComponents(nullptr);
	shared_ptr<Node> node(new Node("n"));
	shared_ptr<Transform> transform(new Transform);
	node->AddComponent(transform.get());
	scene->AddNode(node.get());
	scene->Commit();
	scene->WaitCommit();

	const Transform source(Vector3(1, 2, 3), Vector3::Zero, Vector3(4, 4, 4));
	for (DocumentForm form : vx::test::kAllForms) {
		transform->SetPosition(Vector3::Zero);
		transform->SetScale(Vector3::One);
		scene->Commit();
		scene->WaitCommit();
		RoundTrip(form, &source, transform.get(), "vx::core::Transform");
		EXPECT_EQ(transform->GetPosition(), Vector3::Zero) << form;
		scene->Commit();
		scene->WaitCommit();
		EXPECT_EQ(transform->GetPosition(), Vector3(1, 2, 3)) << form;
		EXPECT_EQ(transform->GetScale(), Vector3(4, 4, 4)) << form;
	}
	scene->Dispose();
}

} // namespace
} // namespace vx::core
