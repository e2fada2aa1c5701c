// The render system's geometry, material and surface shader caches: one resource per name, load
// tasks and their errors, creation from core objects, purging, refreshing, proxies loaded while a
// conversion holds the load lock, and loads on task workers from two threads.
#include "engine/foundation/future.h"
#include "engine/geometry/core_material.h"
#include "engine/geometry/geometry.h"
#include "engine/geometry/geometry_document.h"
#include "engine/geometry/material_document.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_material.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/geometry/mesh_fixtures.h"
#include "tests/engine/render_system/recording_render_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vx::render {
namespace {

using test::RecordingRenderSystem;

const char *const kSurfaceA = "in { float gloss = 0.5; } variant { pixel { source %{ %constant% = vec3(gloss); %} } }";
const char *const kSurfaceB = "in { float shine = 0.25; } variant { pixel { source %{ %constant% = vec3(shine); %} } }";

class RenderSystemCaches : public RecordingRenderSystem {
protected:
	void SetUp() override {
		RecordingRenderSystem::SetUp();
		Save("@test/a.isl", kSurfaceA);
		Save("@test/b.isl", kSurfaceB);
		SaveMaterial("@test/a.mat", "@test/a.isl", 0.75f);
		SaveMaterial("@test/b.mat", "@test/b.isl", -1);
		SaveGeometry("@test/two.json", {"@test/a.mat", "@test/b.mat"});
		log.Take();
	}

	void SaveMaterial(const char *path, const char *shader, float gloss) {
		shared_ptr<core::Material> material(new core::Material);
		material->SetShader(shader);
		if (gloss >= 0)
			material->AddValue("gloss", core::ShaderFloat)->GetValue().SetFloat(gloss);
		ASSERT_TRUE(core::SaveCoreMaterial(path, material.get()));
	}
	// One triangle per material, with the proxies named.
	void SaveGeometry(const char *path, std::vector<const char *> materials, const char *lod = "",
	                  const char *shadow = "") {
		shared_ptr<core::Geometry> core(new core::Geometry);
		vx::test::BuildMesh(*core, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {});
		core->AllocatePolygon(uint32_t(materials.size()));
		for (uint32_t m = 0; m < materials.size(); ++m)
			core->SetPolygon(m, 3, int(m));
		core->AllocatePolygonBinding();
		const uint32_t corners[] = {0, 1, 2};
		for (uint32_t m = 0; m < materials.size(); ++m)
			core->SetPolygonBinding(m, 3, corners);
		core->AllocateMaterialTable(uint32_t(materials.size()));
		for (uint32_t m = 0; m < materials.size(); ++m)
			core->SetMaterial(int(m), materials[m]);
		core->LodProxy = lod;
		core->ShadowProxy = shadow;
		ASSERT_TRUE(core::SaveCoreGeometry(path, core.get()));
	}
	static float Gloss(Material &material) {
		const gpu::ShaderValue *value = material.FindValue("gloss");
		float f = -1;
		if (value)
			std::memcpy(&f, &value->components[0], sizeof(f));
		return f;
	}
};

// One object per path while the cache holds it, loaded once; without the cache each call makes and
// loads its own, which the cache never sees.
TEST_F(RenderSystemCaches, OneGeometryPerPath) {
	sGeometry first = system->LoadGeometry("@test/two.json");
	ASSERT_TRUE(first);
	EXPECT_EQ(system->LoadGeometry("@test/two.json"), first);
	EXPECT_EQ(Lines("debug|Create render geometry '@test/two.json'").size(), 1u);
	EXPECT_TRUE(first->IsReady());
	EXPECT_FALSE(first->IsFailed());
	EXPECT_EQ(first->display_lists.count(), 2u);
	EXPECT_EQ(first->GetMaterial(0), system->LoadMaterial("@test/a.mat"));
	EXPECT_EQ(Gloss(*first->GetMaterial(0)), 0.75f);
	EXPECT_EQ(first->GetMaterial(1)->GetSurfaceShader(), system->LoadSurfaceShader("@test/b.isl"));
	EXPECT_EQ(system->HasGeometry("@test/two.json"), first.get());

	sGeometry a = system->LoadGeometry("@test/two.json", false), b = system->LoadGeometry("@test/two.json", false);
	ASSERT_TRUE(a && b);
	EXPECT_NE(a, b);
	EXPECT_NE(a, first);
	EXPECT_EQ(Lines("debug|Create render geometry '@test/two.json'").size(), 2u);
	EXPECT_TRUE(a->IsReady() && b->IsReady());
	EXPECT_EQ(system->GetGeometryCacheContent(), std::vector<sGeometry>{first});
	// Their materials come from the cache all the same.
	EXPECT_EQ(a->GetMaterial(0), first->GetMaterial(0));
}

// Missing files give null and no log line; so do null names and sources.
TEST_F(RenderSystemCaches, MissingFilesGiveNullQuietly) {
	EXPECT_EQ(system->LoadGeometry("@test/none.json"), nullptr);
	EXPECT_EQ(system->LoadGeometry(nullptr), nullptr);
	EXPECT_EQ(system->LoadMaterial("@test/none.mat"), nullptr);
	EXPECT_EQ(system->LoadMaterial(nullptr), nullptr);
	EXPECT_EQ(system->LoadSurfaceShader("@test/none.isl"), nullptr);
	EXPECT_EQ(system->LoadSurfaceShader(nullptr), nullptr);
	EXPECT_EQ(system->LoadSurfaceShader("@test/a.isl", nullptr), nullptr);
	EXPECT_EQ(system->LoadSurfaceShader(nullptr, kSurfaceA), nullptr);
	EXPECT_EQ(system->CreateGeometry(nullptr), nullptr);
	EXPECT_EQ(system->CreateMaterial(nullptr), nullptr);
	EXPECT_TRUE(log.Take().empty());
	EXPECT_EQ(system->HasGeometry("@test/none.json"), nullptr);
	EXPECT_EQ(system->HasGeometry(nullptr), nullptr);
	EXPECT_EQ(system->HasMaterial(nullptr), nullptr);
	EXPECT_EQ(system->HasSurfaceShader(nullptr), nullptr);

	// An existing but empty surface file is an error.
	Save("@test/empty.isl", "");
	EXPECT_EQ(system->LoadSurfaceShader("@test/empty.isl"), nullptr);
	EXPECT_EQ(Lines("error|Surface shader file not found '@test/empty.isl'").size(), 1u);
}

// A load that fails leaves a Failed entry with the kind's error; loading the name again returns
// that entry at once, without a second error.
TEST_F(RenderSystemCaches, FailedLoadsStayInTheCache) {
	Save("@test/bad.json", "{ \"not\": a geometry");
	Save("@test/bad.mat", "<Material Shader=");
	Save("@test/bad.isl", "in { float gloss = ; variant {");
	struct Case {
		const char *error;
		std::function<gpu::Resource *()> load;
	};
	const Case cases[] = {
	    {"error|Failed to load core geometry '@test/bad.json'",
	     [&] { return system->LoadGeometry("@test/bad.json").get(); }},
	    {"error|Failed to load core geometry 'text' from string",
	     [&] { return system->LoadGeometry("text", "[1, 2", DocumentFormatJSON).get(); }},
	    {"error|Failed to load core material '@test/bad.mat'",
	     [&] { return system->LoadMaterial("@test/bad.mat").get(); }},
	    {"error|Failed to load core material 'text'",
	     [&] { return system->LoadMaterial("text", "nonsense", DocumentFormatUnknown).get(); }},
	    {"error|Failed to load surface shader '@test/bad.isl'",
	     [&] { return system->LoadSurfaceShader("@test/bad.isl").get(); }},
	};
	for (const Case &c : cases) {
		gpu::Resource *failed = c.load();
		ASSERT_NE(failed, nullptr) << c.error;
		EXPECT_TRUE(failed->IsFailed()) << c.error;
		EXPECT_TRUE(failed->IsReady()) << c.error;
		EXPECT_EQ(Lines(c.error).size(), 1u) << c.error;
		EXPECT_EQ(c.load(), failed) << c.error;
		EXPECT_TRUE(Lines(c.error).empty()) << c.error;
	}
}

// A text's form comes from its first character, whatever the format argument says.
TEST_F(RenderSystemCaches, SourceTextsAreReadByTheirFirstCharacter) {
	shared_ptr<Material> material =
	    system->LoadMaterial("xml material", "<Material Shader=\"@test/a.isl\"/>", DocumentFormatJSON);
	ASSERT_TRUE(material);
	EXPECT_TRUE(material->IsReady());
	EXPECT_FALSE(material->IsFailed());
	EXPECT_EQ(material->GetSurfaceShader(), system->LoadSurfaceShader("@test/a.isl"));
	EXPECT_EQ(system->HasMaterial("xml material"), material.get());

	const string json = filesystem.FileToString(string("@test/two.json"));
	sGeometry geometry = system->LoadGeometry("json geometry", json.c_str(), DocumentFormatXML);
	ASSERT_TRUE(geometry);
	EXPECT_FALSE(geometry->IsFailed());
	EXPECT_EQ(geometry->display_lists.count(), 2u);
	// Source loads are never null and, uncached, always new.
	EXPECT_NE(system->LoadGeometry("json geometry", json.c_str(), DocumentFormatXML, false), geometry);
	EXPECT_NE(system->LoadGeometry("", json.c_str(), DocumentFormatXML), nullptr);
}

// Creating from a core object converts it again also when its name is cached; an unnamed one is
// never cached.
TEST_F(RenderSystemCaches, CreateRebuildsTheCachedEntry) {
	shared_ptr<core::Geometry> core(new core::Geometry);
	vx::test::BuildMesh(*core, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{{0, 1, 2}}}, {"@test/a.mat"});
	core->SetName("made");
	sGeometry made = system->CreateGeometry(core.get());
	ASSERT_TRUE(made);
	EXPECT_EQ(made->display_lists.count(), 1u);
	EXPECT_EQ(system->HasGeometry("made"), made.get());

	shared_ptr<core::Geometry> other(new core::Geometry);
	vx::test::BuildMesh(*other, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{{0, 1, 2}, 0}, {{0, 2, 1}, 1}},
	                    {"@test/a.mat", "@test/b.mat"});
	other->SetName("made");
	EXPECT_EQ(system->CreateGeometry(other.get()), made);
	EXPECT_EQ(made->display_lists.count(), 2u);
	EXPECT_EQ(Lines("debug|Create render geometry 'made'").size(), 2u);

	other->SetName(nullptr);
	sGeometry unnamed = system->CreateGeometry(other.get());
	EXPECT_NE(unnamed, nullptr);
	EXPECT_EQ(system->GetGeometryCacheContent().size(), 1u);

	shared_ptr<core::Material> material(new core::Material);
	material->SetName("made material");
	material->SetShader("@test/b.isl");
	shared_ptr<Material> render_material = system->CreateMaterial(material.get());
	ASSERT_TRUE(render_material);
	EXPECT_TRUE(render_material->IsDrawable());
	EXPECT_EQ(system->CreateMaterial(material.get()), render_material);
	EXPECT_NE(system->CreateMaterial(material.get(), false), render_material);
}

// One purge drops a released geometry, then the materials it held, then their surface shaders;
// what someone still holds stays.
TEST_F(RenderSystemCaches, PurgeDropsWholeChains) {
	sGeometry geometry = system->LoadGeometry("@test/two.json");
	ASSERT_TRUE(geometry && geometry->IsReady());
	EXPECT_EQ(system->PurgeCache(), 0u);
	shared_ptr<SurfaceShader> kept = system->LoadSurfaceShader("@test/b.isl");
	geometry.reset();
	EXPECT_EQ(system->PurgeCache(), 1u + 2u + 1u);
	EXPECT_TRUE(system->GetGeometryCacheContent().empty());
	EXPECT_TRUE(system->GetMaterialCacheContent().empty());
	EXPECT_EQ(system->GetSurfaceShaderCacheContent(), std::vector<shared_ptr<SurfaceShader>>{kept});
	kept.reset();
	EXPECT_EQ(system->PurgeCache(), 1u);
}

// The caches' contents are copies in insertion order.
TEST_F(RenderSystemCaches, ContentsInInsertionOrder) {
	shared_ptr<Material> b = system->LoadMaterial("@test/b.mat"), a = system->LoadMaterial("@test/a.mat");
	EXPECT_EQ(system->GetMaterialCacheContent(), (std::vector<shared_ptr<Material>>{b, a}));
	const std::vector<shared_ptr<SurfaceShader>> surfaces = system->GetSurfaceShaderCacheContent();
	ASSERT_EQ(surfaces.size(), 2u);
	EXPECT_STREQ(surfaces[0]->GetName().text(), "@test/b.isl");
	EXPECT_STREQ(surfaces[1]->GetName().text(), "@test/a.isl");
}

// A refresh reloads the first cache that holds the name, in place, from the file of that name.
TEST_F(RenderSystemCaches, RefreshReloadsInPlace) {
	// A name in both the geometry and the material cache: only the geometry reloads.
	sGeometry geometry = system->LoadGeometry("@test/two.json");
	shared_ptr<core::Material> core(new core::Material);
	core->SetName("@test/two.json");
	core->SetShader("@test/a.isl");
	shared_ptr<Material> material = system->CreateMaterial(core.get());
	ASSERT_TRUE(geometry && material);
	log.Take();
	SaveGeometry("@test/two.json", {"@test/a.mat"});
	system->RefreshCacheEntry("@test/two.json");
	EXPECT_EQ(system->HasGeometry("@test/two.json"), geometry.get());
	EXPECT_EQ(geometry->display_lists.count(), 1u);
	EXPECT_EQ(Lines("debug|Create render geometry '@test/two.json'").size(), 1u);
	EXPECT_TRUE(Lines("debug|Create render material").empty());
	EXPECT_TRUE(material->IsDrawable());

	// A material takes its file's new values.
	shared_ptr<Material> a = system->LoadMaterial("@test/a.mat");
	SaveMaterial("@test/a.mat", "@test/a.isl", 0.125f);
	system->RefreshCacheEntry("@test/a.mat");
	EXPECT_TRUE(a->IsDrawable());
	EXPECT_EQ(Gloss(*a), 0.125f);

	// A surface shader is parsed again; an empty file leaves it NotReady.
	shared_ptr<SurfaceShader> surface = system->LoadSurfaceShader("@test/b.isl");
	Save("@test/b.isl", kSurfaceA);
	system->RefreshCacheEntry("@test/b.isl");
	EXPECT_TRUE(surface->IsReady());
	EXPECT_STREQ(surface->GetVariableName(0).text(), "gloss");
	Save("@test/b.isl", "");
	system->RefreshCacheEntry("@test/b.isl");
	EXPECT_FALSE(surface->IsReady());

	// A name that is no file fails on reload; an unknown name changes nothing.
	sGeometry from_text = system->LoadGeometry("not a file", filesystem.FileToString(string("@test/two.json")).c_str(),
	                                           DocumentFormatJSON);
	ASSERT_FALSE(from_text->IsFailed());
	system->RefreshCacheEntry("not a file");
	EXPECT_TRUE(from_text->IsFailed());
	system->RefreshCacheEntry("unknown");
	system->RefreshCacheEntry(nullptr);
}

// Proxies load through the cache from inside a conversion that already holds the load lock; a
// proxy that leads back to the geometry is refused, so that none of them is held for ever.
TEST_F(RenderSystemCaches, ProxiesLoadInsideTheConversion) {
	SaveGeometry("@test/far.json", {"@test/a.mat"});
	SaveGeometry("@test/shadow.json", {"@test/b.mat"});
	SaveGeometry("@test/near.json", {"@test/a.mat"}, "@test/far.json", "@test/shadow.json");
	sGeometry near = system->LoadGeometry("@test/near.json");
	ASSERT_TRUE(near && near->IsReady());
	EXPECT_EQ(near->LodProxy.get(), system->HasGeometry("@test/far.json"));
	EXPECT_EQ(near->ShadowProxy.get(), system->HasGeometry("@test/shadow.json"));
	EXPECT_NE(near->LodProxy, nullptr);
	EXPECT_EQ(near->LodDistance, 100.f);

	SaveGeometry("@test/self.json", {"@test/a.mat"}, "@test/self.json");
	SaveGeometry("@test/ping.json", {"@test/a.mat"}, "@test/pong.json");
	SaveGeometry("@test/pong.json", {"@test/a.mat"}, "", "@test/ping.json");
	log.Take();
	sGeometry self = system->LoadGeometry("@test/self.json");
	EXPECT_EQ(self->LodProxy, nullptr);
	sGeometry ping = system->LoadGeometry("@test/ping.json");
	EXPECT_TRUE(ping->IsReady());
	EXPECT_TRUE(!ping->LodProxy || !ping->LodProxy->ShadowProxy);
	EXPECT_EQ(Lines("error|Geometry '").size(), 2u);
}

// Loads from two threads on task workers: every caller of one name gets the one object, which
// ends Ready with its materials.
TEST_F(RenderSystemCaches, LoadsOnWorkersFromTwoThreads) {
	task_system tasks;
	SetTaskSystem(&tasks);
	tasks.CreateWorkers(4);
	constexpr int kPerThread = 16;
	std::vector<sGeometry> loaded(2 * kPerThread);
	const auto load = [&](int first) {
		for (int i = first; i < first + kPerThread; ++i)
			loaded[i] = system->LoadGeometry("@test/two.json");
	};
	std::thread other(load, kPerThread);
	load(0);
	other.join();
	for (const sGeometry &geometry : loaded) {
		ASSERT_EQ(geometry, loaded[0]);
		while (!geometry->IsReady())
			future<void>().wait_for(1);
	}
	EXPECT_FALSE(loaded[0]->IsFailed());
	EXPECT_EQ(loaded[0]->display_lists.count(), 2u);
	EXPECT_TRUE(loaded[0]->GetMaterial(1)->IsDrawable());
	EXPECT_EQ(Lines("debug|Create render geometry '@test/two.json'").size(), 1u);
	loaded.clear();
	tasks.WaitAllTasks();
	tasks.DeleteWorkers();
	SetTaskSystem(nullptr);
}

} // namespace
} // namespace vx::render
