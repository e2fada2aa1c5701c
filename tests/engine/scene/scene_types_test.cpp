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
#include "engine/render_system/render_types.h"
#include "engine/renderer/gpu_types.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/cameras_and_lights/camera_system.h"
#include "engine/scene/cameras_and_lights/environment.h"
#include "engine/scene/cameras_and_lights/light.h"
#include "engine/scene/cameras_and_lights/light_system.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/cameras_and_lights/skybox.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "tests/engine/reflection/document_forms.h"
#include "tests/engine/reflection/memory_scope_names.h"
#include "tests/engine/scene/light_values.h"
#include "tests/engine/scene/scene_doubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

// The keys a scope holds, values and scopes alike, sorted.
std::vector<std::string> Keys(const MemoryScope &scope) {
	// Fields such as a vector's are written as child scopes rather than values, so value names
	// alone would miss them. Sorting frees the comparison from write order; tests that care about
	// that order use ValueNames or ScopeNames directly.
	std::vector<std::string> keys = ValueNames(scope);
	for (const std::string &name : ScopeNames(scope))
		keys.push_back(name);
	std::sort(keys.begin(), keys.end());
	return keys;
}

// Lists the type's own fields in index order, without those of its base: Light's list has no
// "Enabled". The order matters, because the reader sets fields in it.
std::vector<std::string> FieldNames(const Type *type) {
	std::vector<std::string> names;
	for (uint32_t i = 0; i < type->GetFieldCount(); ++i)
		names.push_back(type->GetFieldName(i));
	return names;
}

class SceneTypes : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		// The registry is shared by the whole process and must be filled only once, even when the
		// suite's setup runs again, as it does under --gtest_repeat.
		static std::once_flag once;
		std::call_once(once, [] {
			TypeRegistry &registry = GetTypeRegistry();
			RegisterBasicTypes(registry);
			RegisterMathTypes(registry);
			gpu::RegisterGpuTypes(registry);
			render::RegisterRenderTypes(registry);
			// The scene types have fields of types registered by the calls above, such as
			// vx::Color, vx::gpu::sShader and vx::render::sGeometry.
			RegisterSceneTypes(registry);
			gpu::RegisterGpuResourceSerializers(registry);
		});
	}

	// Callers use the result without a null check, so the name has to be a registered one.
	static const Type *Named(const char *name) { return GetTypeRegistry().FindType(name); }

	// Writes the object as the named type into the writer's root.
	static bool Write(IDocumentWriter &writer, const void *object, const char *type) {
		// The object arrives untyped, so it must be the address of an object of exactly the named
		// type; nothing here could notice a mismatch.
		return Serialize(writer, object, Named(type), nullptr, nullptr);
	}
	// The object written into a fresh memory document.
	static MemoryDocumentWriter Written(const void *object, const char *type) {
		MemoryDocumentWriter writer;
		// EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
		// returns void.
		EXPECT_TRUE(Write(writer, object, type));
		return writer;
	}
	// Writes from into a document of the form and reads it back into to.
	static void RoundTrip(DocumentForm form, const void *from, void *to, const char *type) {
		DocumentRoundTrip document(form);
		// A fatal failure leaves only this helper. The calling test goes on and its own
		// comparisons then run on an object that was not read.
		ASSERT_TRUE(Write(document.Writer(), from, type)) << form;
		IDocumentReader *reader = document.Reload();
		ASSERT_NE(reader, nullptr) << form;
		EXPECT_TRUE(Deserialize(*reader, to, Named(type), nullptr, nullptr)) << form;
	}
};

// The rows look each field up by key and check its value type and default. The full name lists
// further down catch what a lookup cannot: an extra field or a changed order.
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
	    {"vx::core::Environment", "BackgroundColor", "vx::Color", true},
	    {"vx::core::Environment", "TimeOfDay", "float", true},
	    {"vx::core::Environment", "AmbientColor", "vx::Color", true},
	    {"vx::core::Environment", "AmbientIntensity", "float", true},
	    {"vx::core::Environment", "FogColor", "vx::Color", true},
	    {"vx::core::Environment", "FogNear", "float", true},
	    {"vx::core::Environment", "FogFar", "float", true},
	    {"vx::core::Transform", "Position", "vx::Vector3", true},
	    {"vx::core::Transform", "Rotation", "vx::Vector3", true},
	    {"vx::core::Transform", "Scale", "vx::Vector3", true},
	    {"vx::core::Skybox", "Shader", "vx::gpu::sShader", false},
	    {"vx::core::Skybox", "LayerA", "vx::gpu::sTexture", false},
	    {"vx::core::Skybox", "LayerB", "vx::gpu::sTexture", false},
	    {"vx::core::Object", "Geometry", "vx::render::sGeometry", true},
	    {"vx::core::Camera", "ZoomFactor", "float", true},
	    {"vx::core::Camera", "ZNear", "float", true},
	    {"vx::core::Camera", "ZFar", "float", true},
	    {"vx::core::Camera", "IsOrthographic", "bool", true},
	    {"vx::core::Camera", "OrthographicSize", "float", true},
	    {"vx::core::Light", "Model", "vx::core::Light::Model", true},
	    {"vx::core::Light", "Shadow", "vx::core::Light::Shadow", true},
	    {"vx::core::Light", "ShadowCastAll", "bool", true},
	    {"vx::core::Light", "ShadowRange", "float", true},
	    {"vx::core::Light", "ShadowBias", "float", true},
	    {"vx::core::Light", "ShadowDistribution", "vx::Vector4", true},
	    {"vx::core::Light", "ZNear", "float", true},
	    {"vx::core::Light", "Range", "float", true},
	    {"vx::core::Light", "ClipDistance", "float", true},
	    {"vx::core::Light", "DiffuseColor", "vx::Color", true},
	    {"vx::core::Light", "SpecularColor", "vx::Color", true},
	    {"vx::core::Light", "ShadowColor", "vx::Color", true},
	    {"vx::core::Light", "DiffuseIntensity", "float", true},
	    {"vx::core::Light", "SpecularIntensity", "float", true},
	    {"vx::core::Light", "ConeAngle", "float", true},
	    {"vx::core::Light", "EdgeAngle", "float", true},
	    {"vx::core::Light", "ProjectionTexture", "vx::gpu::sTexture", true},
	    {"vx::core::Node", "Enabled", "bool", true},
	    {"vx::core::Node", "IsStatic", "bool", true},
	    {"vx::core::Node", "Name", "vx::string", false},
	    {"vx::core::Node", "DoNotInstantiate", "bool", true},
	    {"vx::core::Node", "UseForNavigation", "bool", true},
	};
	for (const Row &row : rows) {
		const TypeField *field = Named(row.type)->GetField(row.key);
		// Fatal, since the lines below dereference the field.
		ASSERT_NE(field, nullptr) << row.type << " " << row.key;
		EXPECT_STREQ(field->GetType()->GetName(), row.value_type) << row.key;
		EXPECT_EQ(field->HasDefault(), row.has_default) << row.type << " " << row.key;
		EXPECT_EQ(field->GetHint(), nullptr) << row.key;
		// Passes when a comparator exists exactly where a default does: for a row with a default
		// the right side is false, so the left must be true. The comparator is what lets the
		// writer leave out a value equal to its default.
		EXPECT_NE(field->GetComparator() != nullptr, !row.has_default) << row.key;
	}
	// Every one is a property: no pointer to the value.
	Transform transform;
	for (const char *key : {"Position", "Rotation", "Scale"})
		EXPECT_EQ(Named("vx::core::Transform")->GetField(key)->GetPtr(&transform), nullptr) << key;

	shared_ptr<Light> light(new Light);
	shared_ptr<Camera> camera(new Camera);
	for (const char *key : {"Model", "Range", "ProjectionTexture"})
		EXPECT_EQ(Named("vx::core::Light")->GetField(key)->GetPtr(light.get()), nullptr) << key;
	EXPECT_EQ(Named("vx::core::Camera")->GetField("ZNear")->GetPtr(camera.get()), nullptr);

	EXPECT_EQ(FieldNames(Named("vx::core::Component")), (std::vector<std::string>{"Enabled", "ShowInEditor"}));
	EXPECT_EQ(FieldNames(Named("vx::core::Environment")),
	          (std::vector<std::string>{"BackgroundColor", "TimeOfDay", "AmbientColor", "AmbientIntensity", "FogColor",
	                                    "FogNear", "FogFar"}));
	EXPECT_EQ(FieldNames(Named("vx::core::Skybox")), (std::vector<std::string>{"Shader", "LayerA", "LayerB"}));
	EXPECT_EQ(FieldNames(Named("vx::core::Object")), std::vector<std::string>{"Geometry"});
	EXPECT_EQ(FieldNames(Named("vx::core::Camera")),
	          (std::vector<std::string>{"ZoomFactor", "ZNear", "ZFar", "IsOrthographic", "OrthographicSize"}));
	EXPECT_EQ(FieldNames(Named("vx::core::Light")),
	          (std::vector<std::string>{"Model", "Shadow", "ShadowCastAll", "ShadowRange", "ShadowBias",
	                                    "ShadowDistribution", "ZNear", "Range", "ClipDistance", "DiffuseColor",
	                                    "SpecularColor", "ShadowColor", "DiffuseIntensity", "SpecularIntensity",
	                                    "ConeAngle", "EdgeAngle", "ProjectionTexture"}));
	EXPECT_EQ(FieldNames(Named("vx::core::Transform")), (std::vector<std::string>{"Position", "Rotation", "Scale"}));
	EXPECT_EQ(FieldNames(Named("vx::core::Node")),
	          (std::vector<std::string>{"Enabled", "IsStatic", "Name", "DoNotInstantiate", "UseForNavigation"}));
	// The count covers a type's own fields only: Decorator derives from Component, which has two,
	// and still reports 0.
	for (const char *name : {"vx::core::SceneSystem", "vx::core::TransformSystem", "vx::core::CameraSystem",
	                         "vx::core::LightSystem", "vx::core::Scene", "vx::core::Decorator"})
		EXPECT_EQ(Named(name)->GetFieldCount(), 0u) << name;
}

// Each scene type registers exactly one base, even Light, whose class has a second one on the
// render side. None has a factory, so the registry cannot create these objects by itself.
TEST_F(SceneTypes, BaseChainsAndFactories) {
	struct Row {
		const char *type;
		const char *base;
	};
	const Row rows[] = {
	    {"vx::core::Component", "vx::shared_object"},
	    {"vx::core::Environment", "vx::core::Component"},
	    {"vx::core::Transform", "vx::core::Component"},
	    {"vx::core::Skybox", "vx::core::Component"},
	    {"vx::core::Decorator", "vx::core::Component"},
	    {"vx::core::Object", "vx::core::Component"},
	    {"vx::core::Camera", "vx::core::Component"},
	    {"vx::core::Light", "vx::core::Component"},
	    {"vx::core::Node", "vx::shared_object"},
	    {"vx::core::SceneSystem", "vx::shared_object"},
	    {"vx::core::TransformSystem", "vx::core::SceneSystem"},
	    {"vx::core::CameraSystem", "vx::core::SceneSystem"},
	    {"vx::core::LightSystem", "vx::core::SceneSystem"},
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
		// The value holds its own copy of the shared pointer, so the count goes from 1 to 2 here
		// and drops back to 1 when the inner scope ends. A count that stayed at 2 would mean the
		// type does not destroy its copies.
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
	// Cast takes the address as the base pointer holds it. The conversion to Component comes
	// before the one to void, because a void pointer can no longer be adjusted.
	void *object = static_cast<Component *>(transform.get());
	EXPECT_EQ(transform->GetConcreteType()->Cast(object, component), object);
	EXPECT_EQ(transform->GetConcreteType()->Cast(object, shared), static_cast<shared_object *>(transform.get()));
	EXPECT_TRUE(transform->GetConcreteType()->Inherits(shared));

	shared_ptr<TransformSystem> system(new TransformSystem);
	ASSERT_EQ(system->GetType(), Named("vx::core::TransformSystem"));
	void *as_system = static_cast<SceneSystem *>(system.get());
	EXPECT_EQ(system->GetType()->Cast(as_system, Named("vx::core::SceneSystem")), as_system);
	EXPECT_EQ(system->GetType()->Cast(as_system, shared), static_cast<shared_object *>(system.get()));
	// Component is not among the system's bases, so the cast answers null instead of an unusable
	// address.
	EXPECT_EQ(system->GetType()->Cast(as_system, component), nullptr);
}

// A light and its system cast to their bases at the address the base pointer holds, although each
// has a second, render-side base.
TEST_F(SceneTypes, LightsAndTheLightSystemWalkToTheirBases) {
	const Type *light_type = Named("vx::core::Light");
	EXPECT_EQ(light_type->GetBaseType(0), Named("vx::core::Component"));
	EXPECT_EQ(light_type->GetBaseType(0)->GetBaseType(0), Named("vx::shared_object"));
	EXPECT_EQ(Named("vx::core::LightSystem")->GetBaseType(0), Named("vx::core::SceneSystem"));
	EXPECT_EQ(Named("vx::core::CameraSystem")->GetBaseType(0), Named("vx::core::SceneSystem"));

	shared_ptr<Light> light(new Light);
	ASSERT_EQ(light->GetConcreteType(), light_type);
	// With two bases the Component part need not start where the Light does, so passing
	// light.get() directly could give a different address from the one a Component pointer holds.
	void *as_component = static_cast<Component *>(light.get());
	EXPECT_EQ(light_type->Cast(as_component, Named("vx::core::Component")), as_component);
	EXPECT_EQ(light_type->Cast(as_component, Named("vx::shared_object")), static_cast<shared_object *>(light.get()));

	shared_ptr<LightSystem> system(new LightSystem);
	ASSERT_EQ(system->GetType(), Named("vx::core::LightSystem"));
	void *as_system = static_cast<SceneSystem *>(system.get());
	EXPECT_EQ(system->GetType()->Cast(as_system, Named("vx::core::SceneSystem")), as_system);
	EXPECT_EQ(system->GetType()->Cast(as_system, Named("vx::shared_object")),
	          static_cast<shared_object *>(system.get()));
	shared_ptr<CameraSystem> cameras(new CameraSystem);
	EXPECT_EQ(cameras->GetType(), Named("vx::core::CameraSystem"));
}

TEST_F(SceneTypes, LightEnumerationsReadAndWriteTheirValueNames) {
	struct Row {
		const char *type;
		std::vector<std::string> names;
	};
	const Row rows[] = {
	    {"vx::core::Light::Model", {"Point", "Linear", "Spot"}},
	    {"vx::core::Light::Shadow", {"None", "ProjectionMap", "ShadowMap"}},
	};
	for (const Row &row : rows) {
		const Type *type = Named(row.type);
		ASSERT_TRUE(type->IsEnum()) << row.type;
		EXPECT_EQ(type->GetSize(), 4u) << row.type;
		std::vector<std::string> names;
		// Values must count up from 0 in the order of the names: Point 0, Linear 1, Spot 2.
		unsigned int expected = 0;
		for (const auto &entry : type->GetValues()) {
			names.push_back(entry.key.c_str());
			EXPECT_EQ(entry.value, expected++) << row.type;
		}
		EXPECT_EQ(names, row.names) << row.type;
	}

	shared_ptr<Light> spot(new Light);
	spot->SetModel(Light::Model_Spot);
	spot->SetShadow(Light::Shadow_Map);
	MemoryDocumentWriter written = Written(spot.get(), "vx::core::Light");
	// Enumerations are stored by value name, not by number. std::get throws if the document holds
	// another kind of value, so this checks the kind as well as the text.
	EXPECT_EQ(std::get<std::string>(*written.root.Find("Model")), "Spot");
	EXPECT_EQ(std::get<std::string>(*written.root.Find("Shadow")), "ShadowMap");

	// A name that is none of the three fails the enumeration's read, and the generic reader then
	// gives the field its registered default, as it does for any field it cannot read; the other
	// fields still read.
	struct Read {
		const char *model;
		Light::Model kept;
	};
	const Read reads[] = {
	    {"Linear", Light::Model_Linear}, {"Point", Light::Model_Point}, {"Sun", Light::Model_Point},
	    {"", Light::Model_Point},        {"spot", Light::Model_Point},
	};
	for (const Read &r : reads) {
		MemoryDocumentWriter document;
		document.root.Set("Model", std::string(r.model)).Set("ShadowBias", 0.5f);
		vx::test::MemoryDocumentReader reader(document.root);
		shared_ptr<Light> light(new Light);
		// Starts at Spot, a value that no row expects, so a result of Point shows that the default
		// was really set and the old value not just left alone.
		light->SetModel(Light::Model_Spot);
		EXPECT_TRUE(Deserialize(reader, light.get(), Named("vx::core::Light"), nullptr, nullptr)) << r.model;
		EXPECT_EQ(light->GetModel(), r.kept) << r.model;
		EXPECT_EQ(light->GetShadowBias(), 0.5f) << "the other fields still read";
	}
	// A number is not a value name.
	MemoryDocumentWriter number;
	// 2 is the number of Spot, and the light below starts as Linear, so the three possible
	// outcomes differ: Spot would mean the number was accepted, Linear that the field was skipped,
	// and Point that the registered default was applied.
	number.root.Set("Model", 2);
	vx::test::MemoryDocumentReader number_reader(number.root);
	shared_ptr<Light> light(new Light);
	light->SetModel(Light::Model_Linear);
	EXPECT_TRUE(Deserialize(number_reader, light.get(), Named("vx::core::Light"), nullptr, nullptr));
	EXPECT_EQ(light->GetModel(), Light::Model_Point);
}

// A spot light with every field off its registered default reads back equal in every form; a
// light at its registered defaults writes nothing, and a new light only its shadow range of 0.
TEST_F(SceneTypes, LightsRoundTripWithDefaultsLeftOut) {
	shared_ptr<Light> spot = vx::test::MakeSpotLightOffItsDefaults();
	for (DocumentForm form : vx::test::kAllForms) {
		shared_ptr<Light> read(new Light);
		RoundTrip(form, spot.get(), read.get(), "vx::core::Light");
		vx::test::ExpectSameLightValues(*read, *spot, vx::test::FormName(form));
	}
	// ZNear comes before Range, so it is read while the range is still 0 and kept as given.
	EXPECT_EQ(Keys(Written(spot.get(), "vx::core::Light").root),
	          (std::vector<std::string>{"ClipDistance", "ConeAngle", "DiffuseColor", "DiffuseIntensity", "EdgeAngle",
	                                    "Model", "Range", "Shadow", "ShadowBias", "ShadowCastAll", "ShadowColor",
	                                    "ShadowDistribution", "ShadowRange", "SpecularColor", "SpecularIntensity",
	                                    "ZNear", "vx::core::Component"}));

	// Each row starts from a new light, whose shadow range of 0 differs from the registered 100
	// and would be written. The later rows set it to 100 first, so that only the field under test
	// shows up.
	struct Case {
		const char *what;
		std::function<void(Light &)> prepare;
		std::vector<std::string> written;
	};
	const Case cases[] = {
	    {"new light", [](Light &) {}, {"ShadowRange"}},
	    {"shadow range at the registered default", [](Light &l) { l.SetShadowRange(100); }, {}},
	    {"fourth cascade share alone off",
	     [](Light &l) {
		     l.SetShadowRange(100);
		     // The first three shares stay at their defaults, so the field is written only if the
		     // comparison covers all four components of the vector.
		     l.SetShadowSplit(Vector4(0.25f, 0.25f, 0.25f, 0.5f));
	     },
	     {"ShadowDistribution"}},
	    {"linear light with a range",
	     [](Light &l) {
		     l.SetShadowRange(100);
		     // The range is set before the switch to a linear model and leaves no "Range" in the
		     // document: Model alone is off its default.
		     l.SetRange(30);
		     l.SetModel(Light::Model_Linear);
	     },
	     {"Model"}},
	};
	for (const Case &c : cases) {
		shared_ptr<Light> light(new Light);
		c.prepare(*light);
		EXPECT_EQ(Keys(Written(light.get(), "vx::core::Light").root), c.written) << c.what;
	}
	// Read back, a missing shadow range is the registered 100, and the fourth share survives.
	shared_ptr<Light> split(new Light);
	split->SetShadowRange(100);
	split->SetShadowSplit(Vector4(0.25f, 0.25f, 0.25f, 0.5f));
	for (DocumentForm form : vx::test::kAllForms) {
		shared_ptr<Light> read(new Light);
		// The new light starts with a shadow range of 0, so reading 100 shows that the reader sets
		// the default for a missing key rather than skipping the field.
		RoundTrip(form, split.get(), read.get(), "vx::core::Light");
		EXPECT_EQ(read->GetShadowRange(), 100.f) << form;
		EXPECT_EQ(read->GetShadowSplit().w, 0.5f) << form;
	}
}

// Fields are read in their order, each through its clamping setter: the cone is read against the
// edge the light has then.
TEST_F(SceneTypes, ConeAndEdgeReadInTheirOrder) {
	const float degree = 0.017453292f;
	MemoryDocumentWriter document;
	// ConeAngle precedes EdgeAngle in the type's table, so 85 degrees is clamped while the light
	// still has its initial edge, and comes out as 80. The edge of 5 is read afterwards and does
	// not bring the cone back up.
	document.root.Set("ConeAngle", 85 * degree).Set("EdgeAngle", 5 * degree);
	vx::test::MemoryDocumentReader reader(document.root);
	shared_ptr<Light> light(new Light);
	EXPECT_TRUE(Deserialize(reader, light.get(), Named("vx::core::Light"), nullptr, nullptr));
	// The clamped cone is a computed number and may differ from 80 degrees in the last bits, so it
	// is compared with a tolerance. The edge passes through unchanged and is compared exactly.
	EXPECT_FLOAT_EQ(light->GetConeAngle(), 80 * degree);
	EXPECT_EQ(light->GetEdgeAngle(), 5 * degree);
}

// The registered defaults are not the values a new camera starts with, so the first row has to set
// each field to reach a document with nothing in it.
TEST_F(SceneTypes, CamerasRoundTripAgainstTheirRegisteredDefaults) {
	struct Case {
		const char *what;
		float zoom, z_near, z_far;
		bool orthographic;
		float size;
		std::vector<std::string> written;
	};
	const Case cases[] = {
	    {"registered defaults", 3.2f, 0.2f, 1000, false, 1, {}},
	    {"every field off",
	     1.5f,
	     0.5f,
	     300,
	     true,
	     8,
	     {"IsOrthographic", "OrthographicSize", "ZFar", "ZNear", "ZoomFactor"}},
	    {"near only", 3.2f, 2, 1000, false, 1, {"ZNear"}},
	};
	for (const Case &c : cases) {
		shared_ptr<Camera> camera(new Camera);
		camera->SetZFar(c.z_far);
		camera->SetZNear(c.z_near);
		camera->SetZoomFactor(c.zoom);
		camera->SetOrthographic(c.orthographic);
		camera->SetOrthographicSize(c.size);
		MemoryDocumentWriter written = Written(camera.get(), "vx::core::Camera");
		EXPECT_EQ(Keys(written.root), c.written) << c.what;
		// An empty document has no XML form: that one is read from memory.
		for (DocumentForm form : vx::test::kAllForms) {
			shared_ptr<Camera> read(new Camera);
			if (c.written.empty()) {
				vx::test::MemoryDocumentReader reader(written.root);
				EXPECT_TRUE(Deserialize(reader, read.get(), Named("vx::core::Camera"), nullptr, nullptr));
			} else {
				RoundTrip(form, camera.get(), read.get(), "vx::core::Camera");
			}
			// The comparisons are exact: each form, text ones included, has to carry a float
			// without losing a bit.
			EXPECT_EQ(read->GetZoomFactor(), c.zoom) << c.what << " " << form;
			EXPECT_EQ(read->GetZNear(), c.z_near) << c.what << " " << form;
			EXPECT_EQ(read->GetZFar(), c.z_far) << c.what << " " << form;
			EXPECT_EQ(read->GetOrthographic(), c.orthographic) << c.what << " " << form;
			EXPECT_EQ(read->GetOrthographicSize(), c.size) << c.what << " " << form;
		}
	}
	// A new camera's lens is not the registered one: its near and far distances are written.
	shared_ptr<Camera> fresh(new Camera);
	EXPECT_EQ(Keys(Written(fresh.get(), "vx::core::Camera").root), (std::vector<std::string>{"ZFar", "ZNear"}));
	// A scope without "ZNear" gives the registered 0.2, not the new camera's 0.1.
	MemoryDocumentWriter document;
	// With the near distance absent, a reader that skipped missing fields would leave the new
	// camera's own value in place and fail the check below.
	document.root.Set("ZFar", 20.f);
	vx::test::MemoryDocumentReader reader(document.root);
	shared_ptr<Camera> read(new Camera);
	EXPECT_TRUE(Deserialize(reader, read.get(), Named("vx::core::Camera"), nullptr, nullptr));
	EXPECT_EQ(read->GetZNear(), 0.2f);
	EXPECT_EQ(read->GetZFar(), 20.f);
	EXPECT_EQ(read->GetZoomFactor(), 3.2f);
	// A disabled camera writes its base scope with "Enabled" false.
	fresh->SetEnabled(false);
	MemoryDocumentWriter disabled = Written(fresh.get(), "vx::core::Camera");
	ASSERT_EQ(ScopeNames(disabled.root), std::vector<std::string>{"vx::core::Component"});
	// The first child can be used because the fatal check above has established that there is
	// exactly one scope.
	EXPECT_EQ(std::get<bool>(*disabled.root.children[0]->Find("Enabled")), false);
}

TEST_F(SceneTypes, EnvironmentsSkyboxesAndObjectsRoundTrip) {
	shared_ptr<Environment> environment(new Environment);
	// Unlike a light or a camera, a new environment already matches its registered defaults, so
	// its document is empty.
	EXPECT_EQ(Keys(Written(environment.get(), "vx::core::Environment").root), std::vector<std::string>{});
	environment->SetBackgroundColor(Color(0, 0, 1, 1));
	environment->SetTimeOfDay(0.75f);
	environment->SetAmbientColor(Color(0.25f, 0.5f, 1, 1));
	// Zero is off the default here and has to be written like any other value; a writer that
	// treated zero as unset would lose it.
	environment->SetAmbientIntensity(0);
	environment->SetFogColor(Color(0.5f, 0.5f, 0.5f, 1));
	environment->SetFogNear(10);
	environment->SetFogFar(90);
	EXPECT_EQ(Keys(Written(environment.get(), "vx::core::Environment").root),
	          (std::vector<std::string>{"AmbientColor", "AmbientIntensity", "BackgroundColor", "FogColor", "FogFar",
	                                    "FogNear", "TimeOfDay"}));
	for (DocumentForm form : vx::test::kAllForms) {
		shared_ptr<Environment> read(new Environment);
		RoundTrip(form, environment.get(), read.get(), "vx::core::Environment");
		EXPECT_EQ(read->GetBackgroundColor(), Color(0, 0, 1, 1)) << form;
		EXPECT_EQ(read->GetTimeOfDay(), 0.75f) << form;
		EXPECT_EQ(read->GetAmbientColor(), Color(0.25f, 0.5f, 1, 1)) << form;
		EXPECT_EQ(read->GetAmbientIntensity(), 0.f) << form;
		EXPECT_EQ(read->GetFogColor(), Color(0.5f, 0.5f, 0.5f, 1)) << form;
		EXPECT_EQ(read->GetFogNear(), 10.f) << form;
		EXPECT_EQ(read->GetFogFar(), 90.f) << form;
	}

	// A skybox has no defaults: its three values are always written, here as empty names.
	shared_ptr<Skybox> sky(new Skybox);
	MemoryDocumentWriter sky_text = Written(sky.get(), "vx::core::Skybox");
	EXPECT_EQ(Keys(sky_text.root), (std::vector<std::string>{"LayerA", "LayerB", "Shader"}));
	EXPECT_EQ(std::get<std::string>(*sky_text.root.Find("LayerA")), "");
	for (DocumentForm form : vx::test::kAllForms) {
		shared_ptr<Skybox> read(new Skybox);
		// The target starts with a texture in LayerB, so a null afterwards shows that the read
		// replaced it. With an untouched skybox the check would pass even if nothing had been
		// read.
		read->SetLayerB(shared_ptr<gpu::Texture>(new gpu::Texture("old")));
		RoundTrip(form, sky.get(), read.get(), "vx::core::Skybox");
		EXPECT_EQ(read->GetLayerB(), nullptr) << form;
	}

	// An object without geometry writes no "Geometry".
	shared_ptr<Object> object(new Object);
	EXPECT_EQ(Keys(Written(object.get(), "vx::core::Object").root), std::vector<std::string>{});
}

TEST_F(SceneTypes, TransformsRoundTripWithDefaultsLeftOut) {
	// One transform has each field off its default, the other only its position. The awkward
	// numbers, such as 1e-7f and 3.1415927f, test that the text forms write enough digits to give
	// back the same float.
	Transform moved(Vector3(1.5f, -2, 1e-7f), Vector3(0.25f, 3.1415927f, -1), Vector3(2, 2, 0.5f));
	Transform placed(Vector3(4, 5, 6));
	moved.SetEnabled(false);
	for (DocumentForm form : vx::test::kAllForms) {
		for (const Transform *from : {&moved, &placed}) {
			// A new target for each source, so that nothing read from the first can make the
			// second look right.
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
	// Unsorted on purpose: the base scope is written first, then the type's own fields in table
	// order. That order is also why the first child below is the Component scope.
	EXPECT_EQ(ScopeNames(moved_text.root),
	          (std::vector<std::string>{"vx::core::Component", "Position", "Rotation", "Scale"}));
	// ShowInEditor is at its default and is left out, even though its scope is written for the
	// sake of Enabled.
	EXPECT_EQ(ValueNames(*moved_text.root.children[0]), std::vector<std::string>{"Enabled"});
	EXPECT_EQ(std::get<bool>(*moved_text.root.children[0]->Find("Enabled")), false);
}

TEST_F(SceneTypes, NodesWriteTheirNameAndFlagsOffTheirDefaults) {
	struct Case {
		const char *name;
		bool enabled, is_static, do_not_instantiate, use_for_navigation;
		std::vector<std::string> written;
	};
	// "Name" is in each row because it has no registered default and so is written whatever it
	// holds. The lists are in table order, as ValueNames does not sort.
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
			// Sets the target to the opposite flag. In the first row IsStatic is false and absent
			// from the document, so the read has to turn true back to false by applying the
			// default.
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
	// The number 12 cannot be read as a string, and Name has no registered default to fall back
	// on, so the whole read reports failure. A light's Model has a default, and there the same
	// kind of error still ends in success.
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
	// The transform needs a running scene around it: once it is attached, its setters queue
	// instead of applying at once.
	scene->SetupCoreSystemsAndComponents(nullptr);
	shared_ptr<Node> node(new Node("n"));
	shared_ptr<Transform> transform(new Transform);
	node->AddComponent(transform.get());
	scene->AddNode(node.get());
	scene->Commit();
	scene->WaitCommit();

	const Transform source(Vector3(1, 2, 3), Vector3::Zero, Vector3(4, 4, 4));
	for (DocumentForm form : vx::test::kAllForms) {
		// Goes back to known values and commits them before each form. Without this the second
		// form would find (1, 2, 3) left by the first, and the check before the commit would fail.
		transform->SetPosition(Vector3::Zero);
		transform->SetScale(Vector3::One);
		scene->Commit();
		scene->WaitCommit();
		RoundTrip(form, &source, transform.get(), "vx::core::Transform");
		// The read has returned, but its setters are only queued, so the old position is still
		// visible.
		EXPECT_EQ(transform->GetPosition(), Vector3::Zero) << form;
		scene->Commit();
		scene->WaitCommit();
		EXPECT_EQ(transform->GetPosition(), Vector3(1, 2, 3)) << form;
		EXPECT_EQ(transform->GetScale(), Vector3(4, 4, 4)) << form;
	}
	scene->Dispose();
}

// The same for a light, held by the light system: its queue applies at the scene's commit.
TEST_F(SceneTypes, FieldsReadIntoALightInASceneApplyAtTheCommit) {
	vx::test::HeldLight held;
	// These are references into the held object, which has to live to the end of the test.
	const shared_ptr<Scene> &scene = held.scene;
	const shared_ptr<Light> &light = held.light;
	// A light without a system or scene would take each field at once, and the checks before the
	// commit would then test nothing useful.
	ASSERT_NE(light->GetSceneSystem(), nullptr);

	shared_ptr<Light> source(new Light);
	source->SetRange(12);
	source->SetModel(Light::Model_Spot);
	for (DocumentForm form : vx::test::kAllForms) {
		// The reset is committed before the read, so the values seen between the read and its
		// commit can only be these.
		light->SetRange(0);
		light->SetModel(Light::Model_Point);
		scene->Commit();
		scene->WaitCommit();
		RoundTrip(form, source.get(), light.get(), "vx::core::Light");
		EXPECT_EQ(light->GetRange(), 0.f) << form;
		EXPECT_EQ(light->GetModel(), Light::Model_Point) << form;
		scene->Commit();
		scene->WaitCommit();
		// Both fields arrive in a single commit, the model ahead of the range, as the type's table
		// lists them.
		EXPECT_EQ(light->GetRange(), 12.f) << form;
		EXPECT_EQ(light->GetModel(), Light::Model_Spot) << form;
	}
	scene->Dispose();
}

} // namespace
} // namespace vx::core
