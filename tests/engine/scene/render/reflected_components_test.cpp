// Scene components whose reflected fields name render resources: an object's geometry is written
// as the file it was loaded from and read back as the same cached geometry; and a light, a
// camera, an environment, a transform, a node and an object kept together in one document of each
// form read back equal into fresh objects.
#include "engine/geometry/core_material.h"
#include "engine/geometry/geometry.h"
#include "engine/geometry/geometry_document.h"
#include "engine/geometry/material_document.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_types.h"
#include "engine/renderer/gpu_types.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/cameras_and_lights/environment.h"
#include "engine/scene/cameras_and_lights/light.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/scene_types.h"
#include "engine/scene/transforms/transform.h"
#include "tests/engine/geometry/mesh_fixtures.h"
#include "tests/engine/reflection/document_forms.h"
#include "tests/engine/render_system/recording_render_system.h"
#include "tests/engine/scene/light_values.h"

#include <gtest/gtest.h>

#include <mutex>

namespace vx::core {
namespace {

using vx::test::DocumentForm;
using vx::test::DocumentRoundTrip;

// Checks reflected fields end to end, using real files for the one field that is a resource.
// Before each test the fixture registers the types and writes a shader, a material that uses it
// and a mesh that uses the material. The tests then serialize objects through their reflected
// type, reload the document and deserialize into separate objects, so nothing can match by being
// left in place. Geometry is compared by pointer, which ties the result to the render system's
// cache.
const char *const kSurface = "in { float gloss = 0.5; } variant { pixel { source %{ %constant% = vec3(gloss); %} } }";

class ReflectedComponents : public render::test::RecordingRenderSystem {
protected:
	void SetUp() override {
		RecordingRenderSystem::SetUp();
		// SetUp runs before each test, but the registry is reached through a global accessor and
		// outlives the fixture. The static flag makes registration happen once per process,
		// however many of these tests run.
		static std::once_flag once;
		std::call_once(once, [] {
			TypeRegistry &registry = GetTypeRegistry();
			gpu::RegisterGpuTypes(registry);
			render::RegisterRenderTypes(registry);
			RegisterSceneTypes(registry);
			gpu::RegisterGpuResourceSerializers(registry);
			render::RegisterRenderResourceSerializers(registry);
		});
		// The files are written in dependency order: the material names this shader, and the mesh
		// names the material.
		Save("@test/plain.isl", kSurface);
		shared_ptr<Material> material(new Material);
		material->SetShader("@test/plain.isl");
		ASSERT_TRUE(SaveCoreMaterial("@test/a.mat", material.get()));
		shared_ptr<Geometry> mesh(new Geometry);
		// A single triangle: three positions, one surface with the indices 0, 1, 2, and one
		// material path for that surface.
		vx::test::BuildMesh(*mesh, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{{0, 1, 2}}}, {"@test/a.mat"});
		ASSERT_TRUE(SaveCoreGeometry("@test/mesh.json", mesh.get()));
		log.Take();
	}

	static const Type *Named(const char *name) { return GetTypeRegistry().FindType(name); }
};

TEST_F(ReflectedComponents, AnObjectsGeometryIsItsFileReadBackThroughTheCache) {
	// Holding this pointer for the whole test gives the later reads one known instance to be
	// compared with.
	render::sGeometry mesh = system->LoadGeometry("@test/mesh.json");
	ASSERT_TRUE(mesh);
	shared_ptr<Object> object(new Object);
	object->SetGeometry(mesh);
	const Type *type = Named("vx::core::Object");
	for (DocumentForm form : vx::test::kAllForms) {
		DocumentRoundTrip document(form);
		ASSERT_TRUE(Serialize(document.Writer(), object.get(), type, nullptr, nullptr)) << form;
		IDocumentReader *reader = document.Reload();
		ASSERT_NE(reader, nullptr) << form;
		string path;
		// Reading the field as a plain string, before any deserializing, pins the stored form: the
		// path itself, not mesh data.
		EXPECT_TRUE(reader->ReadString("Geometry", path)) << form;
		EXPECT_EQ(path, "@test/mesh.json") << form;
		shared_ptr<Object> read(new Object);
		EXPECT_TRUE(Deserialize(*reader, read.get(), type, nullptr, nullptr)) << form;
		// Comparing shared pointers compares addresses, so a second geometry loaded from the same
		// file would fail here even with identical vertices.
		EXPECT_EQ(read->GetGeometry(), mesh) << form;
	}
	// Checked after every form has been read: the cache still holds one entry, so no read added
	// another.
	EXPECT_EQ(system->GetGeometryCacheContent(), std::vector<render::sGeometry>{mesh});

	// A name that names no file reads as no geometry, and the read goes on.
	vx::test::MemoryDocumentWriter missing;
	missing.root.Set("Geometry", std::string("@test/none.json"));
	vx::test::MemoryDocumentReader reader(missing.root);
	shared_ptr<Object> read(new Object);
	// Set beforehand so that the null below proves the read cleared the field; a fresh object
	// might have been null anyway.
	read->SetGeometry(mesh);
	EXPECT_TRUE(Deserialize(reader, read.get(), type, nullptr, nullptr));
	EXPECT_EQ(read->GetGeometry(), nullptr);
}

// Without a render system the geometry reads as nothing and the read succeeds.
TEST_F(ReflectedComponents, WithoutARenderSystemAnObjectReadsNoGeometry) {
	// Loaded while the system still exists, because the object needs a non-null geometry that the
	// read must replace.
	render::sGeometry mesh = system->LoadGeometry("@test/mesh.json");
	system.reset();
	log.Take();
	vx::test::MemoryDocumentWriter document;
	document.root.Set("Geometry", std::string("@test/mesh.json"));
	vx::test::MemoryDocumentReader reader(document.root);
	shared_ptr<Object> object(new Object);
	object->SetGeometry(mesh);
	EXPECT_TRUE(Deserialize(reader, object.get(), Named("vx::core::Object"), nullptr, nullptr));
	EXPECT_EQ(object->GetGeometry(), nullptr);
}

// One document holding each kind of value under its own scope, as a scene document holds them.
TEST_F(ReflectedComponents, ComponentsKeptTogetherReadBackIntoFreshObjects) {
	shared_ptr<Light> light = vx::test::MakeSpotLightOffItsDefaults();
	shared_ptr<Camera> camera(new Camera);
	// The numbers set here, such as 1.5, 0.5 and 300, are exact in binary floating point, which
	// lets the checks below use equality without a tolerance.
	camera->SetZoomFactor(1.5f);
	camera->SetZNear(0.5f);
	camera->SetZFar(300);
	camera->SetOrthographic(true);
	camera->SetOrthographicSize(8);
	shared_ptr<Environment> environment(new Environment);
	environment->SetAmbientIntensity(0);
	environment->SetBackgroundColor(Color(0, 0, 1, 1));
	environment->SetFogFar(90);
	shared_ptr<Transform> transform(new Transform(Vector3(2, 0, 0), Vector3(0, 1, 0), Vector3(1, 2, 1)));
	shared_ptr<Node> node(new Node("spot"));
	node->SetIsStatic(true);
	shared_ptr<Object> object(new Object);
	object->SetGeometry(system->LoadGeometry("@test/mesh.json"));

	// The void pointer drops the static type, so the type name beside it must be that of the
	// object pointed to; the compiler can't catch a mismatch.
	struct Entry {
		const char *scope;
		const char *type;
		void *from;
	};
	const Entry entries[] = {
	    {"Light", "vx::core::Light", light.get()},
	    {"Camera", "vx::core::Camera", camera.get()},
	    {"Environment", "vx::core::Environment", environment.get()},
	    {"Transform", "vx::core::Transform", transform.get()},
	    {"Node", "vx::core::Node", node.get()},
	    {"Object", "vx::core::Object", object.get()},
	};
	for (DocumentForm form : vx::test::kAllForms) {
		DocumentRoundTrip document(form);
		for (const Entry &entry : entries) {
			// Each value gets its own scope, which keeps its fields apart from those of the
			// others. Every enter needs its exit, or the next value would be nested inside this
			// one.
			ASSERT_TRUE(document.Writer().EnterScope(entry.scope)) << form;
			ASSERT_TRUE(Serialize(document.Writer(), entry.from, Named(entry.type), nullptr, nullptr)) << form;
			ASSERT_TRUE(document.Writer().ExitScope()) << form;
		}
		IDocumentReader *reader = document.Reload();
		ASSERT_NE(reader, nullptr) << form;

		shared_ptr<Light> light_read(new Light);
		shared_ptr<Camera> camera_read(new Camera);
		shared_ptr<Environment> environment_read(new Environment);
		shared_ptr<Transform> transform_read(new Transform);
		// Named differently from the source node, so that "spot" can only come from the document.
		shared_ptr<Node> node_read(new Node("old"));
		shared_ptr<Object> object_read(new Object);
		// Runs parallel to entries: index i here receives what entries[i] wrote. A new entry needs
		// a target at the same position, since the loop's bound comes from entries alone.
		void *const into[] = {light_read.get(),     camera_read.get(), environment_read.get(),
		                      transform_read.get(), node_read.get(),   object_read.get()};
		for (size_t i = 0; i < std::size(entries); ++i) {
			// Stops the test if the scope is absent, because the read and the exit after it would
			// otherwise act on the wrong level.
			ASSERT_TRUE(reader->EnterScope(entries[i].scope)) << form << " " << entries[i].scope;
			EXPECT_TRUE(Deserialize(*reader, into[i], Named(entries[i].type), nullptr, nullptr)) << form;
			reader->ExitScope();
		}
		vx::test::ExpectSameLightValues(*light_read, *light, vx::test::FormName(form));
		EXPECT_EQ(camera_read->GetZoomFactor(), 1.5f) << form;
		EXPECT_EQ(camera_read->GetZNear(), 0.5f) << form;
		EXPECT_EQ(camera_read->GetZFar(), 300.f) << form;
		EXPECT_TRUE(camera_read->GetOrthographic()) << form;
		EXPECT_EQ(camera_read->GetOrthographicSize(), 8.f) << form;
		EXPECT_EQ(environment_read->GetAmbientIntensity(), 0.f) << form;
		EXPECT_EQ(environment_read->GetBackgroundColor(), Color(0, 0, 1, 1)) << form;
		EXPECT_EQ(environment_read->GetFogFar(), 90.f) << form;
		EXPECT_EQ(transform_read->GetPosition(), Vector3(2, 0, 0)) << form;
		EXPECT_EQ(transform_read->GetRotation(), Vector3(0, 1, 0)) << form;
		EXPECT_EQ(transform_read->GetScale(), Vector3(1, 2, 1)) << form;
		EXPECT_EQ(node_read->GetName(), "spot") << form;
		EXPECT_TRUE(node_read->GetIsStatic()) << form;
		// Both sides come from the same path through the same live system, so the pointers match,
		// not just the contents.
		EXPECT_EQ(object_read->GetGeometry(), object->GetGeometry()) << form;
	}
}

} // namespace
} // namespace vx::core
