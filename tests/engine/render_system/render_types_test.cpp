// The render types in the type registry: their tables, and references to geometry, materials and
// surface shaders written as the resources' names and read back through the render system's caches.
#include "engine/geometry/core_material.h"
#include "engine/geometry/geometry.h"
#include "engine/geometry/geometry_document.h"
#include "engine/geometry/material_document.h"
#include "engine/reflection/container_interface.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/shared_ptr_accessor.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_factory.h"
#include "engine/reflection/type_field.h"
#include "engine/reflection/type_serializer.h"
#include "engine/reflection/type_value.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_types.h"
#include "tests/engine/geometry/mesh_fixtures.h"
#include "tests/engine/reflection/document_forms.h"
#include "tests/engine/reflection/memory_scope_names.h"
#include "tests/engine/render_system/recording_render_system.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace vx::render {
namespace {

using vx::test::DocumentForm;
using vx::test::DocumentRoundTrip;
using vx::test::MemoryDocumentReader;
using vx::test::MemoryDocumentWriter;
using vx::test::MemoryScope;
using vx::test::ScopeNames;
using vx::test::ValueNames;

// Checks how the render types are described in the type registry and how references to render
// resources pass through documents. The fixture registers the types once and saves a small shader,
// two materials and two geometries under "@test/" for each test. The tests look a type up by its
// registered name, write or read values through it, and compare the pointers with what the render
// system's loaders return. A reference therefore counts as restored only when it is the very
// object in the cache, not an equal copy. Most of this needs a live render system, since reading a
// name means loading through it.
const char *const kSurface = "in { float gloss = 0.5; } variant { pixel { source %{ %constant% = vec3(gloss); %} } }";

// SetUp prepares the registry and the saved resources. The static helpers read and write single
// values in memory documents, so a test can state a document's content directly or inspect what
// was written.
class RenderTypes : public test::RecordingRenderSystem {
protected:
	void SetUp() override {
		RecordingRenderSystem::SetUp();
		// The registry outlives a single test while SetUp runs before each one, so registration is
		// limited to the first run in the process.
		static std::once_flag once;
		std::call_once(once, [] {
			RegisterRenderTypes(GetTypeRegistry());
			RegisterRenderResourceSerializers(GetTypeRegistry());
		});
		// The materials below name this shader by its path, and loading one of them later needs
		// the shader to be there.
		Save("@test/plain.isl", kSurface);
		for (const char *material : {"@test/a.mat", "@test/b.mat"}) {
			shared_ptr<core::Material> core(new core::Material);
			core->SetShader("@test/plain.isl");
			ASSERT_TRUE(core::SaveCoreMaterial(material, core.get()));
		}
		SaveGeometry("@test/mesh.json", {"@test/a.mat", "@test/b.mat"});
		SaveGeometry("@test/far.json", {"@test/a.mat"});
		// Drops whatever the saving logged, so that a test sees only its own messages.
		log.Take();
	}

	// Saves a single triangle with the given material names. The ASSERT ends only this helper, so
	// a failed save is reported but SetUp continues.
	void SaveGeometry(const char *path, std::initializer_list<const char *> materials) {
		shared_ptr<core::Geometry> core(new core::Geometry);
		vx::test::BuildMesh(*core, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{{0, 1, 2}}}, materials);
		ASSERT_TRUE(core::SaveCoreGeometry(path, core.get()));
	}

	static const Type *Named(const char *name) { return GetTypeRegistry().FindType(name); }

	// Reads a value of the type from a memory document whose root holds "ref" as given.
	template <class V> static bool ReadFrom(const MemoryScope &root, const char *type, V &out) {
		// The value is handed on as an untyped pointer, so V must be the C++ type that the
		// registered name stands for; nothing here checks that they agree.
		MemoryDocumentReader reader(root);
		return Deserialize(reader, &out, Named(type), nullptr, "ref");
	}
	// Puts the name under "ref", the key that ReadFrom reads, and returns whether the read
	// succeeded. Success does not mean that something was loaded: a name with nothing behind it
	// also returns true and leaves out empty.
	template <class R> static bool ReadName(const char *type, const char *name, shared_ptr<R> &out) {
		MemoryScope root;
		root.Set("ref", std::string(name));
		return ReadFrom(root, type, out);
	}
	// With no name given, the object's fields go straight into the document's root, where the
	// tests look for them. The writer is returned even if writing failed, after the failure has
	// been recorded.
	static MemoryDocumentWriter Written(const void *object, const char *type) {
		MemoryDocumentWriter writer;
		EXPECT_TRUE(Serialize(writer, object, Named(type), nullptr, nullptr));
		return writer;
	}
};

TEST_F(RenderTypes, TypeTables) {
	// A null base means no base type, size 0 means a type without a factory, and a null pointee
	// means that the type is not a shared pointer.
	struct Row {
		const char *type;
		const char *base;
		uint64_t size;
		const char *pointee;
	};
	// All three shared pointer rows use sizeof(sGeometry), since the pointer's size does not
	// depend on what it points to.
	const Row rows[] = {
	    {"vx::render::Renderable", "vx::shared_object", 0, nullptr},
	    {"vx::render::RenderSystem", "vx::shared_object", 0, nullptr},
	    {"vx::render::SurfaceShader", "vx::shared_object", 0, nullptr},
	    {"vx::render::Material", "vx::shared_object", 0, nullptr},
	    {"vx::render::Geometry", "vx::shared_object", 0, nullptr},
	    {"vx::render::RenderPass", nullptr, sizeof(RenderPass), nullptr},
	    {"vx::render::sGeometry", nullptr, sizeof(sGeometry), "vx::render::Geometry"},
	    {"vx::render::sMaterial", nullptr, sizeof(sGeometry), "vx::render::Material"},
	    {"vx::render::sSurfaceShader", nullptr, sizeof(sGeometry), "vx::render::SurfaceShader"},
	    {"vx::array<vx::render::sMaterial>", nullptr, sizeof(array<shared_ptr<Material>>), nullptr},
	};
	for (const Row &row : rows) {
		const Type *type = Named(row.type);
		ASSERT_NE(type, nullptr) << row.type;
		EXPECT_EQ(type->GetBaseTypeCount(), row.base ? 1u : 0u) << row.type;
		if (row.base)
			EXPECT_STREQ(type->GetBaseType(0)->GetName(), row.base) << row.type;
		// The size doubles as the expectation for the factory: types with size 0 must have none,
		// so they cannot be created through the registry.
		EXPECT_EQ(type->GetFactory() != nullptr, row.size != 0) << row.type;
		EXPECT_EQ(type->GetSize(), row.size) << row.type;
		// A type without an accessor is compared as null against null, so the rows with no pointee
		// also prove that no accessor was registered.
		EXPECT_EQ(type->GetSharedPtrAccessor() ? type->GetSharedPtrAccessor()->GetType() : nullptr,
		          row.pointee ? Named(row.pointee) : nullptr)
		    << row.type;
	}
	// Every shared pointer to a resource is written as a string, the name.
	for (const char *name : {"vx::render::sGeometry", "vx::render::sMaterial", "vx::render::sSurfaceShader"})
		EXPECT_EQ(Named(name)->GetSerializer()->GetSerializedType(), Named("vx::string")) << name;

	// A new pass stands for no pass.
	const ITypeFactory *passes = Named("vx::render::RenderPass")->GetFactory();
	// The factory returns an untyped pointer and the caller owns the object, which goes back
	// through Delete of the same factory.
	auto *pass = static_cast<RenderPass *>(passes->New());
	EXPECT_EQ(pass->pass, RenderPass::PassCount);
	EXPECT_EQ(pass->shader, RenderPass::ShaderCount);
	EXPECT_EQ(pass->light, nullptr);
	passes->Delete(pass);

	// The material array holds references: a slot set from a value adds one.
	const Type *materials_type = Named("vx::array<vx::render::sMaterial>");
	array<shared_ptr<Material>> materials;
	// The caller owns the interface and deletes it at the end of the block. It writes into the
	// array it was made for, so the array has to outlive it.
	ContainerWriteInterface *write = materials_type->MakeContainerWriteInterface(&materials);
	ASSERT_NE(write, nullptr);
	EXPECT_EQ(write->GetWrappedType(), Named("vx::render::sMaterial"));
	shared_ptr<Material> material = system->LoadMaterial("@test/a.mat");
	// Counted after loading, because the cache and the local variable already hold references.
	const int references = material->get_refcount();
	// Reserving 2 makes slots 0 and 1 settable. Setting slot 1 succeeds; slot 2 is out of range,
	// is refused and must not take a reference, so the count rises by exactly one over both calls.
	EXPECT_TRUE(write->Reserve(2));
	EXPECT_TRUE(write->Set(1, TypeValue(Named("vx::render::sMaterial"), &material)));
	EXPECT_FALSE(write->Set(2, TypeValue(Named("vx::render::sMaterial"), &material)));
	EXPECT_EQ(material->get_refcount(), references + 1);
	EXPECT_EQ(materials[1], material);
	delete write;
}

TEST_F(RenderTypes, FieldTables) {
	// The member column says whether the field can give a pointer to its storage. Where it is
	// false, as for the flag properties, the value is reached only through Get and Set.
	struct Row {
		const char *type;
		const char *key;
		const char *value_type;
		bool has_default;
		bool member;
	};
	const Row rows[] = {
	    {"vx::render::Material", "Shader", "vx::render::sSurfaceShader", true, false},
	    {"vx::render::Geometry", "LodProxy", "vx::render::sGeometry", true, true},
	    {"vx::render::Geometry", "LodDistance", "float", true, true},
	    {"vx::render::Geometry", "LodProxyNull", "bool", true, false},
	    {"vx::render::Geometry", "ShadowProxy", "vx::render::sGeometry", true, true},
	    {"vx::render::Geometry", "ShadowProxyNull", "bool", true, false},
	    {"vx::render::Geometry", "Materials", "vx::array<vx::render::sMaterial>", false, true},
	};
	shared_ptr<Geometry> geometry(new Geometry("g"));
	shared_ptr<Material> material(new Material(string("m")));
	for (const Row &row : rows) {
		const Type *type = Named(row.type);
		const TypeField *field = type->GetField(row.key);
		ASSERT_NE(field, nullptr) << row.key;
		EXPECT_STREQ(field->GetType()->GetName(), row.value_type) << row.key;
		EXPECT_EQ(field->HasDefault(), row.has_default) << row.key;
		// GetPtr takes an untyped object, so each row needs an instance of its own class.
		// Comparing with a std::string compares the characters, not the addresses of the literals.
		void *object = row.type == std::string("vx::render::Material") ? static_cast<void *>(material.get())
		                                                               : static_cast<void *>(geometry.get());
		EXPECT_EQ(field->GetPtr(object) != nullptr, row.member) << row.key;
	}
	// The counts equal the rows listed above, six and one, so a newly registered field fails here
	// until it is added to the table.
	EXPECT_EQ(Named("vx::render::Geometry")->GetFieldCount(), 6u);
	EXPECT_EQ(Named("vx::render::Material")->GetFieldCount(), 1u);
}

// Setting one flag through reflection leaves the other.
TEST_F(RenderTypes, FlagPropertiesSetOneBitEach) {
	shared_ptr<Geometry> geometry(new Geometry("g"));
	const Type *type = Named("vx::render::Geometry");
	const bool on = true, off = false;
	// Starts with only the other flag set. Turning LodProxyNull on must give both bits, and
	// turning ShadowProxyNull off must then leave LodProxyNull alone; a setter that assigned the
	// whole word would fail one of these checks.
	geometry->flags = core::Geometry::ShadowProxyNull;
	EXPECT_TRUE(type->GetField("LodProxyNull")->Set(geometry.get(), TypeValue(Named("bool"), &on)));
	EXPECT_EQ(geometry->flags, uint32_t(core::Geometry::LodProxyNull | core::Geometry::ShadowProxyNull));
	EXPECT_TRUE(type->GetField("ShadowProxyNull")->Set(geometry.get(), TypeValue(Named("bool"), &off)));
	EXPECT_EQ(geometry->flags, uint32_t(core::Geometry::LodProxyNull));
	bool read = false;
	type->GetField("LodProxyNull")->Get(geometry.get(), &read);
	EXPECT_TRUE(read);
}

// An object's geometry is written as the file it came from and read back through the cache, so two
// references to one geometry are one geometry again, in every document form.
TEST_F(RenderTypes, GeometryReferencesRoundTripThroughTheCache) {
	sGeometry mesh = system->LoadGeometry("@test/mesh.json");
	ASSERT_TRUE(mesh);
	const Type *type = Named("vx::render::sGeometry");
	for (DocumentForm form : vx::test::kAllForms) {
		DocumentRoundTrip document(form);
		sGeometry none;
		// The same geometry is written under two keys, and an empty reference under a third.
		ASSERT_TRUE(Serialize(document.Writer(), &mesh, type, nullptr, "Geometry")) << form;
		ASSERT_TRUE(Serialize(document.Writer(), &mesh, type, nullptr, "Again")) << form;
		ASSERT_TRUE(Serialize(document.Writer(), &none, type, nullptr, "None")) << form;
		IDocumentReader *reader = document.Reload();
		ASSERT_NE(reader, nullptr) << form;
		// Reads the raw strings first, which shows that the document holds just the path, and an
		// empty string for no geometry.
		string text;
		EXPECT_TRUE(reader->ReadString("Geometry", text));
		EXPECT_EQ(text, "@test/mesh.json") << form;
		EXPECT_TRUE(reader->ReadString("None", text));
		EXPECT_TRUE(text.empty()) << form;
		// The last one starts with a geometry, so an empty name has to clear the reference and not
		// merely leave it untouched.
		sGeometry first, second, empty(new Geometry("old"));
		EXPECT_TRUE(Deserialize(*reader, &first, type, nullptr, "Geometry")) << form;
		EXPECT_TRUE(Deserialize(*reader, &second, type, nullptr, "Again")) << form;
		EXPECT_TRUE(Deserialize(*reader, &empty, type, nullptr, "None")) << form;
		EXPECT_EQ(first, mesh) << form;
		EXPECT_EQ(second, mesh) << form;
		EXPECT_EQ(empty, nullptr) << form;
	}
	// After all forms the cache still has one entry: the reads found the loaded mesh and did not
	// load it again.
	EXPECT_EQ(system->GetGeometryCacheContent(), std::vector<sGeometry>{mesh});
}

// What the loaders give for a bad name is passed on and the read succeeds; a value of the wrong
// kind fails the read and keeps the reference.
TEST_F(RenderTypes, BadReferences) {
	// Each reference starts out filled, so the null afterwards proves that the failed load
	// replaced it.
	sGeometry geometry = system->LoadGeometry("@test/mesh.json");
	EXPECT_TRUE(ReadName("vx::render::sGeometry", "@test/none.json", geometry));
	EXPECT_EQ(geometry, nullptr);
	shared_ptr<Material> material = system->LoadMaterial("@test/a.mat");
	EXPECT_TRUE(ReadName("vx::render::sMaterial", "@test/none.mat", material));
	EXPECT_EQ(material, nullptr);
	shared_ptr<SurfaceShader> shader = system->LoadSurfaceShader("@test/plain.isl");
	EXPECT_TRUE(ReadName("vx::render::sSurfaceShader", "@test/none.isl", shader));
	EXPECT_EQ(shader, nullptr);
	// A missing resource is no error of the reference itself, so nothing is logged at error level.
	EXPECT_EQ(Lines("error|"), std::vector<std::string>{});

	// Filled again, since the first part emptied it, and now the value has to survive. Both
	// documents fail the read: one has a number under "ref", the other has no "ref" at all, only a
	// valid path under another key.
	geometry = system->LoadGeometry("@test/mesh.json");
	MemoryScope wrong_kind, missing;
	wrong_kind.Set("ref", 12);
	missing.Set("other", std::string("@test/far.json"));
	for (const MemoryScope *root : {&wrong_kind, &missing}) {
		EXPECT_FALSE(ReadFrom(*root, "vx::render::sGeometry", geometry));
		EXPECT_EQ(geometry, system->LoadGeometry("@test/mesh.json"));
	}
}

// Without a render system nothing is loaded: the reference is emptied, the read succeeds and says
// why, so a scene document still loads the rest of its content.
TEST_F(RenderTypes, WithoutARenderSystemReferencesReadEmpty) {
	// This reference keeps the geometry alive after its system is gone, so the test has a filled
	// reference to see emptied.
	sGeometry kept = system->LoadGeometry("@test/mesh.json");
	system.reset();
	ASSERT_EQ(GetRenderSystem(), nullptr);
	// Discards what the shutdown may have logged, because the messages are compared as a whole
	// below.
	log.Take();
	sGeometry geometry = kept;
	shared_ptr<Material> material(new Material(string("old")));
	shared_ptr<SurfaceShader> shader;
	EXPECT_TRUE(ReadName("vx::render::sGeometry", "@test/mesh.json", geometry));
	EXPECT_TRUE(ReadName("vx::render::sMaterial", "@test/a.mat", material));
	EXPECT_TRUE(ReadName("vx::render::sSurfaceShader", "@test/plain.isl", shader));
	EXPECT_EQ(geometry, nullptr);
	EXPECT_EQ(material, nullptr);
	EXPECT_EQ(shader, nullptr);
	// One message for each read, in the order of the reads, and each names the path that could not
	// be loaded.
	EXPECT_EQ(log.Take(), (std::vector<std::string>{"error|Cannot load '@test/mesh.json': no render system exists",
	                                                "error|Cannot load '@test/a.mat': no render system exists",
	                                                "error|Cannot load '@test/plain.isl': no render system exists"}));
	// An empty name stands for no resource, so there is nothing to load and nothing to report,
	// even without a system.
	EXPECT_TRUE(ReadName("vx::render::sGeometry", "", geometry));
	EXPECT_TRUE(log.Take().empty());
}

// A render geometry writes its proxies and materials by name and leaves out what is at the
// registered defaults; "LodDistance" is restored to its registered 100, not a new geometry's 0.
TEST_F(RenderTypes, RenderGeometriesRoundTrip) {
	const Type *type = Named("vx::render::Geometry");
	sGeometry plain(new Geometry("plain"));
	EXPECT_EQ(plain->LodDistance, 0.f);
	// Values are left out by comparison with the registered default, not with a new object's
	// value. Left at 0 the distance would be written; at 100 it is not.
	plain->LodDistance = 100;
	MemoryDocumentWriter plain_text = Written(plain.get(), "vx::render::Geometry");
	EXPECT_EQ(ValueNames(plain_text.root), std::vector<std::string>{});
	// "Materials" has no default to compare with, so its scope is written even when the array is
	// empty.
	EXPECT_EQ(ScopeNames(plain_text.root), std::vector<std::string>{"Materials"});

	sGeometry full(new Geometry("full"));
	full->LodProxy = system->LoadGeometry("@test/far.json");
	full->LodDistance = 25;
	full->flags = core::Geometry::ShadowProxyNull;
	full->materials.allocate(2);
	full->materials[0] = system->LoadMaterial("@test/b.mat");
	full->materials[1] = system->LoadMaterial("@test/a.mat");
	// ShadowProxy is null and LodProxyNull is off, both registered defaults, so their keys are
	// missing while the other three values appear in field order.
	EXPECT_EQ(ValueNames(Written(full.get(), "vx::render::Geometry").root),
	          (std::vector<std::string>{"LodProxy", "LodDistance", "ShadowProxyNull"}));
	for (DocumentForm form : vx::test::kAllForms) {
		for (const Geometry *from : {plain.get(), full.get()}) {
			DocumentRoundTrip document(form);
			ASSERT_TRUE(Serialize(document.Writer(), from, type, nullptr, nullptr)) << form;
			IDocumentReader *reader = document.Reload();
			ASSERT_NE(reader, nullptr) << form;
			sGeometry to(new Geometry("to"));
			// Neither source has this flag, so its key is absent from the document and reading
			// must reset it to the default. The distance works the same way for the plain
			// geometry: a new object starts at 0 and has to end at 100.
			to->flags = core::Geometry::LodProxyNull;
			EXPECT_TRUE(Deserialize(*reader, to.get(), type, nullptr, nullptr)) << form;
			EXPECT_EQ(to->LodProxy, from->LodProxy) << form;
			EXPECT_EQ(to->ShadowProxy, nullptr) << form;
			EXPECT_EQ(to->LodDistance, from->LodDistance) << form;
			EXPECT_EQ(to->flags, from->flags) << form;
			// Fatal, because the loop indexes both arrays by the same count. The order counts too:
			// b.mat is in slot 0 and a.mat in slot 1.
			ASSERT_EQ(to->materials.count(), from->materials.count()) << form;
			for (uint32_t i = 0; i < to->materials.count(); ++i)
				EXPECT_EQ(to->materials[i], from->materials[i]) << form << " " << i;
		}
	}
}

// A material writes its surface shader by name (none: no key) and reads it back through the
// cache, so that it keeps drawing with it.
TEST_F(RenderTypes, MaterialsKeepTheirSurfaceShader) {
	const Type *type = Named("vx::render::Material");
	shared_ptr<Material> bare(new Material(string("bare")));
	EXPECT_EQ(ValueNames(Written(bare.get(), "vx::render::Material").root), std::vector<std::string>{});

	shared_ptr<Material> material = system->LoadMaterial("@test/a.mat");
	ASSERT_TRUE(material && material->IsReady());
	MemoryDocumentWriter text = Written(material.get(), "vx::render::Material");
	// Stops the test if the key is missing, since the next line dereferences the result; std::get
	// then throws if the value is of another kind than a string.
	ASSERT_NE(text.root.Find("Shader"), nullptr);
	EXPECT_EQ(std::get<std::string>(*text.root.Find("Shader")), "@test/plain.isl");
	for (DocumentForm form : vx::test::kAllForms) {
		DocumentRoundTrip document(form);
		ASSERT_TRUE(Serialize(document.Writer(), material.get(), type, nullptr, nullptr)) << form;
		IDocumentReader *reader = document.Reload();
		ASSERT_NE(reader, nullptr) << form;
		// Built by name only and never loaded from a file, so the shader and the ready state
		// checked below can only come from reading the document.
		shared_ptr<Material> to(new Material(string("to")));
		EXPECT_TRUE(Deserialize(*reader, to.get(), type, nullptr, nullptr)) << form;
		EXPECT_EQ(to->GetSurfaceShader(), material->GetSurfaceShader()) << form;
		EXPECT_TRUE(to->IsReady()) << form;
		EXPECT_FALSE(to->IsFailed()) << form;
	}
}

} // namespace
} // namespace vx::render
