// Render materials made from core materials through the render system's surface shader cache,
// over the core archive's template and surfaces and test surfaces in memory. The renderer records
// instead of compiling, so every program is Ready at once.
#include "engine/geometry/material_document.h"
#include "engine/io/core_resources.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/geometry_document_support.h"
#include "tests/engine/render_system/recording_render_system.h"

#include "engine/task_system/task_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace vx::render {
namespace {

const std::pair<const char *, const char *> kSurfaces[] = {
    {"@test/three.isl", "in { float gloss = 0.5; vec3 tint = vec3(1.0, 0.0, 0.0); tex2D albedo = \"@test/none.png\"; "
                        "} variant { pixel { source %{ %constant% = tint * gloss; %} } }"},
    {"@test/one.isl", "in { float gloss = 0.25; } variant { pixel { source %{ %constant% = vec3(gloss); %} } }"},
    {"@test/broken.isl", "in { float gloss = ; variant {"},
};

float AsFloat(uint32_t bits) {
	float f;
	std::memcpy(&f, &bits, sizeof(f));
	return f;
}

class RenderMaterials : public test::RecordingRenderSystem {
protected:
	void SetUp() override {
		RecordingRenderSystem::SetUp();
		for (const auto &[path, text] : kSurfaces)
			Save(path, text);
	}

	// A core material of that shader with the float values given.
	static shared_ptr<core::Material> Core(const char *shader, std::vector<std::pair<const char *, float>> floats) {
		shared_ptr<core::Material> material(new core::Material);
		material->SetShader(shader);
		for (const auto &[name, value] : floats)
			material->AddValue(name, core::ShaderFloat)->GetValue().SetFloat(value);
		return material;
	}
	static float FloatOf(Material &material, const char *name) {
		const gpu::ShaderValue *value = material.FindValue(name);
		return value ? AsFloat(value->components[0]) : -1.0f;
	}
	std::vector<std::string> Errors() {
		std::vector<std::string> found;
		for (const std::string &line : log.Take())
			if (line.find("Render material") != std::string::npos || line.find("Surface shader") != std::string::npos ||
			    line.find("Failed to load surface shader") != std::string::npos)
				found.push_back(line);
		return found;
	}
};

// Core values override the shader's defaults; a value no variable has is ignored; a texture file
// that is missing leaves the slot empty and the material turns Ready anyway.
TEST_F(RenderMaterials, CoreValuesOverrideDefaults) {
	shared_ptr<Material> material(new Material("m"));
	ASSERT_TRUE(material->Create(system.get(), Core("@test/three.isl", {{"gloss", 0.75f}, {"unknown", 3.0f}})));
	EXPECT_TRUE(material->IsReady());
	EXPECT_FALSE(material->IsFailed());
	EXPECT_TRUE(material->IsDrawable());
	ASSERT_EQ(material->GetValues().size(), 3u);
	EXPECT_EQ(FloatOf(*material, "gloss"), 0.75f);
	EXPECT_EQ(FloatOf(*material, "tint"), 1.0f);
	EXPECT_EQ(material->FindValue("unknown"), nullptr);
	ASSERT_NE(material->FindValue("albedo"), nullptr);
	EXPECT_EQ(material->FindValue("albedo")->texture, nullptr);
	EXPECT_EQ(material->FindValue(nullptr), nullptr);
	// The surface shader is the cache's.
	EXPECT_EQ(material->GetSurfaceShader(), system->LoadSurfaceShader("@test/three.isl"));
}

// No shader path: the default surface, through the cache.
TEST_F(RenderMaterials, AnEmptyShaderPathTakesTheDefaultSurface) {
	shared_ptr<Material> material(new Material("m"));
	ASSERT_TRUE(material->Create(system.get(), Core("", {})));
	EXPECT_TRUE(material->IsReady());
	ASSERT_NE(material->GetSurfaceShader(), nullptr);
	EXPECT_EQ(material->GetSurfaceShader()->GetName(), string("@core/surfaces/default.isl"));
	EXPECT_EQ(material->GetSurfaceShader(), system->LoadSurfaceShader("@core/surfaces/default.isl"));
	EXPECT_EQ(material->GetValues().size(), material->GetSurfaceShader()->GetVariableCount());
}

// Creating a Ready material again rebuilds its values for the new shader and core material: the
// slots match the new shader's variables and its new values count.
TEST_F(RenderMaterials, CreatingAReadyMaterialAgainRebuildsItsValues) {
	shared_ptr<Material> material(new Material("m"));
	ASSERT_TRUE(material->Create(system.get(), Core("@test/three.isl", {{"gloss", 0.75f}})));
	ASSERT_TRUE(material->IsReady());
	ASSERT_TRUE(material->Create(system.get(), Core("@test/one.isl", {{"gloss", 0.125f}})));
	EXPECT_TRUE(material->IsReady());
	ASSERT_EQ(material->GetValues().size(), 1u);
	EXPECT_EQ(FloatOf(*material, "gloss"), 0.125f);
	// Only the current shader's variables are found.
	EXPECT_EQ(material->FindValue("tint"), nullptr);
}

// A shader that cannot be loaded or parsed, or none at all, leaves the material Failed with an
// error; drawing then passes over it.
TEST_F(RenderMaterials, AMissingOrBrokenShaderFailsTheMaterial) {
	// A missing file is not an error of the cache's: only the material says so. A broken one is.
	const std::pair<const char *, size_t> cases[] = {{"@test/absent.isl", 1}, {"@test/broken.isl", 2}};
	for (const auto &[path, errors] : cases) {
		shared_ptr<Material> material(new Material("m"));
		ASSERT_TRUE(material->Create(system.get(), Core(path, {{"gloss", 1.0f}})));
		EXPECT_TRUE(material->IsFailed()) << path;
		EXPECT_FALSE(material->IsDrawable()) << path;
		EXPECT_TRUE(material->GetValues().empty()) << path;
		EXPECT_EQ(material->FindValue("gloss"), nullptr) << path;
		EXPECT_EQ(Errors().size(), errors) << path;
	}
	shared_ptr<Material> material(new Material("m"));
	ASSERT_TRUE(material->Create(system.get(), Core("@test/one.isl", {})));
	material->SetSurfaceShader(nullptr);
	EXPECT_TRUE(material->IsFailed());
	EXPECT_FALSE(material->IsDrawable());
	EXPECT_EQ(Errors().size(), 1u);
	EXPECT_FALSE(material->Create(nullptr, Core("@test/one.isl", {})));
	EXPECT_FALSE(material->Create(system.get(), nullptr));
}

// Setting a shader, even the same one, rebuilds every value from its defaults.
TEST_F(RenderMaterials, SetSurfaceShaderRebuildsFromDefaults) {
	shared_ptr<Material> material(new Material("m"));
	ASSERT_TRUE(material->Create(system.get(), Core("@test/three.isl", {{"gloss", 0.75f}})));
	material->SetSurfaceShader(material->GetSurfaceShader());
	EXPECT_TRUE(material->IsReady());
	EXPECT_EQ(FloatOf(*material, "gloss"), 0.5f);
	material->SetSurfaceShader(system->LoadSurfaceShader("@test/one.isl"));
	EXPECT_EQ(material->GetValues().size(), 1u);
	EXPECT_EQ(FloatOf(*material, "gloss"), 0.25f);
}

// A clone is Ready at once, with the same shader and values, also of a material not Ready.
TEST_F(RenderMaterials, ClonesAreReadyAtOnce) {
	shared_ptr<Material> material(new Material("m"));
	ASSERT_TRUE(material->Create(system.get(), Core("@test/three.isl", {{"gloss", 0.75f}})));
	material->SetNotReady();
	shared_ptr<Material> clone(material->Clone());
	EXPECT_EQ(clone->GetState(), gpu::Resource::Ready);
	EXPECT_EQ(clone->GetName(), string("m"));
	EXPECT_EQ(clone->GetSurfaceShader(), material->GetSurfaceShader());
	EXPECT_EQ(FloatOf(*clone, "gloss"), 0.75f);
	shared_ptr<Material> empty(new Material("e"));
	shared_ptr<Material> empty_clone(empty->Clone());
	EXPECT_EQ(empty_clone->GetState(), gpu::Resource::Ready);
	EXPECT_TRUE(empty_clone->GetValues().empty());
}

// Saving keeps the document's values the shader does not know and appends the missing ones; with
// no path it writes to the material's own name.
TEST_F(RenderMaterials, SavingKeepsUnknownValuesAndAppendsMissingOnes) {
	shared_ptr<core::Material> document = Core("@test/one.isl", {{"unknown", 3.0f}, {"gloss", 0.9f}});
	ASSERT_TRUE(core::SaveCoreMaterial("@test/m.mat", document.get()));
	shared_ptr<Material> material(new Material("@test/m.mat"));
	ASSERT_TRUE(material->Create(system.get(), Core("@test/three.isl", {{"gloss", 0.75f}})));
	material->FindValue("tint")->components[1] = 0x3F800000u;
	ASSERT_TRUE(SaveRenderMaterial(*material));
	shared_ptr<core::Material> saved(core::LoadCoreMaterial("@test/m.mat"));
	ASSERT_NE(saved, nullptr);
	EXPECT_EQ(saved->GetShader(), string("@test/three.isl"));
	ASSERT_EQ(saved->GetValueCount(), 4u);
	EXPECT_EQ(saved->GetValueAt(0)->GetName(), string("unknown"));
	EXPECT_EQ(saved->GetValueAt(0)->GetValue().GetFloat(), 3.0f);
	EXPECT_EQ(saved->GetValueAt(1)->GetName(), string("gloss"));
	EXPECT_EQ(saved->GetValueAt(1)->GetValue().GetFloat(), 0.75f);
	EXPECT_EQ(saved->GetValueAt(2)->GetName(), string("tint"));
	EXPECT_EQ(saved->GetValueAt(2)->GetType(), core::ShaderVector3);
	EXPECT_EQ(saved->GetValueAt(2)->GetValue().GetFloat3(), (std::array<float, 3>{1, 1, 0}));
	EXPECT_EQ(saved->GetValueAt(3)->GetName(), string("albedo"));
	EXPECT_EQ(saved->GetValueAt(3)->GetType(), core::ShaderTexture2D);
	EXPECT_TRUE(saved->GetValueAt(3)->GetValue().GetPath().empty());

	// Elsewhere: the values kept are still those of the material's own document.
	ASSERT_TRUE(SaveRenderMaterial(*material, "@test/other.mat"));
	shared_ptr<core::Material> other(core::LoadCoreMaterial("@test/other.mat"));
	ASSERT_NE(other, nullptr);
	EXPECT_EQ(other->GetValueCount(), 4u);
	// A material named after no document saves the shader's values only.
	shared_ptr<Material> unnamed(new Material("@test/new.mat"));
	ASSERT_TRUE(unnamed->Create(system.get(), Core("@test/three.isl", {})));
	ASSERT_TRUE(SaveRenderMaterial(*unnamed));
	shared_ptr<core::Material> fresh(core::LoadCoreMaterial("@test/new.mat"));
	ASSERT_NE(fresh, nullptr);
	EXPECT_EQ(fresh->GetValueCount(), 3u);

	shared_ptr<Material> no_shader(new Material("@test/x.mat"));
	EXPECT_FALSE(SaveRenderMaterial(*no_shader));
}

} // namespace
} // namespace vx::render

namespace vx::render {
namespace {

// A material waits for its shader's programs: it is not drawable, and its values are not filled,
// until the last compilation settles, on whichever thread settles it.
TEST_F(RenderMaterials, FillingWaitsForTheShaderToLoad) {
	renderer->hold_compilations = true;
	shared_ptr<Material> material(new Material("m"));
	ASSERT_TRUE(material->Create(system.get(), Core("@test/one.isl", {{"gloss", 0.5f}})));
	EXPECT_FALSE(material->IsReady());
	EXPECT_FALSE(material->IsDrawable());
	EXPECT_TRUE(material->GetValues().empty());
	std::thread settling([&] { renderer->SettleHeld(); });
	settling.join();
	EXPECT_TRUE(material->IsDrawable());
	EXPECT_EQ(FloatOf(*material, "gloss"), 0.5f);
}

// Workers prepare the shared surface while materials are created from two threads; the test waits
// on IsReady only.
TEST_F(RenderMaterials, WorkersFillMaterialsCreatedFromTwoThreads) {
	task_system tasks;
	SetTaskSystem(&tasks);
	tasks.CreateWorkers(4);
	constexpr int kPerThread = 8;
	std::vector<shared_ptr<Material>> materials;
	for (int i = 0; i < 2 * kPerThread; ++i)
		materials.push_back(new Material("m"));
	const auto create = [&](int first) {
		for (int i = first; i < first + kPerThread; ++i)
			EXPECT_TRUE(materials[i]->Create(system.get(), Core("@test/three.isl", {{"gloss", float(i)}})));
	};
	std::thread other(create, kPerThread);
	create(0);
	other.join();
	for (int i = 0; i < 2 * kPerThread; ++i) {
		while (!materials[i]->IsReady())
			future<void>().wait_for(1);
		EXPECT_TRUE(materials[i]->IsDrawable());
		EXPECT_EQ(FloatOf(*materials[i], "gloss"), float(i));
		EXPECT_EQ(materials[i]->GetSurfaceShader(), materials[0]->GetSurfaceShader());
	}
	tasks.WaitAllTasks();
	tasks.DeleteWorkers();
	SetTaskSystem(nullptr);
}

} // namespace
} // namespace vx::render
