// Plus resources over the render system's caches: nothing without a render system; loads and
// conversions that share the cached object; a geometry made outside the cache that stays alive
// for its caller; core geometries released while their conversion is queued on task workers.
#include "tests/engine/plus/plus_fixture.h"

#include "engine/geometry/geometry.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_material.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vx::test {
namespace {

using PlusResources = PlusFixture;

// Without a deadline a hang would stop the run; ready objects come far sooner.
template <class Condition> bool Eventually(Condition condition) {
	for (int i = 0; i < 30000; ++i) {
		if (condition())
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return false;
}

TEST_F(PlusResources, NothingWithoutARenderSystem) {
	shared_ptr<core::Geometry> cube(plus.CreateCube());
	ASSERT_NE(cube, nullptr);
	EXPECT_EQ(plus.LoadMaterial("@core/materials/default.mat"), nullptr);
	EXPECT_EQ(plus.LoadGeometry("@core/whatever.geo"), nullptr);
	EXPECT_EQ(plus.CreateGeometry(cube.get()), nullptr);
	EXPECT_EQ(plus.CreateGeometry(cube.get(), false), nullptr);
	EXPECT_EQ(cube->get_refcount(), 1) << "nothing took the core geometry";
	EXPECT_TRUE(Lines("debug|Create render geometry").empty());
}

TEST_F(PlusResources, LoadsAndConversionsShareTheCachedObject) {
	ASSERT_TRUE(Init());
	render::RenderSystem &system = *plus.GetRenderSystem();

	render::Material *material = plus.LoadMaterial("@core/materials/default.mat");
	ASSERT_NE(material, nullptr);
	EXPECT_EQ(plus.LoadMaterial("@core/materials/default.mat"), material);
	EXPECT_EQ(system.HasMaterial("@core/materials/default.mat"), material);
	EXPECT_GE(material->get_refcount(), 1) << "the cache holds it";
	for (const char *path : {static_cast<const char *>(nullptr), "@core/no such.mat", "/no/such/file.mat"}) {
		EXPECT_EQ(plus.LoadMaterial(path), nullptr) << (path ? path : "null");
		EXPECT_EQ(plus.LoadGeometry(path), nullptr) << (path ? path : "null");
	}
	EXPECT_EQ(plus.CreateGeometry(nullptr), nullptr);

	// Equal generated names share one cached render geometry, converted again for each call.
	shared_ptr<core::Geometry> first(plus.CreateCube()), second(plus.CreateCube());
	ASSERT_NE(first, second);
	Lines("");
	render::sGeometry a = plus.CreateGeometry(first.get());
	render::sGeometry b = plus.CreateGeometry(second.get(), true);
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(a, b);
	EXPECT_EQ(system.HasGeometry("@gen/cube_1.0000_1.0000_1.0000_@core/materials/default.mat"), a.get());
	EXPECT_EQ(Lines("debug|Create render geometry '@gen/cube_1.0000_1.0000_1.0000_@core/materials/default.mat'").size(),
	          2u);

	// Outside the cache: a new one each call, and without workers its conversion has run and let
	// go before the call returns, so the caller's reference is the only one.
	render::sGeometry c = plus.CreateGeometry(first.get(), false);
	render::sGeometry d = plus.CreateGeometry(first.get(), false);
	ASSERT_NE(c, nullptr);
	EXPECT_NE(c, d);
	EXPECT_NE(c, a);
	EXPECT_EQ(c->get_refcount(), 1);
	EXPECT_TRUE(Eventually([&] { return c->IsReady(); }));
	EXPECT_GT(c->GetDisplayListCount(), 0u);
}

TEST_F(PlusResources, CoreGeometriesReleasedWhileTheirConversionIsQueued) {
	tasks.CreateWorkers(4);
	ASSERT_TRUE(Init());
	std::vector<render::sGeometry> made;
	for (int i = 0; i < 64; ++i) {
		// The caller's only reference goes at once; the queued conversion holds its own.
		core::Geometry *sphere = plus.CreateSphere(1, 8, 24, nullptr, i % 2 ? "shared sphere" : nullptr);
		shared_ptr<core::Geometry> held(sphere);
		made.push_back(plus.CreateGeometry(sphere, i % 3 != 0));
		held = nullptr;
	}
	// Read once every conversion has run: a cached geometry is filled again by each call, and the
	// render system does not guard a read of it against a refill on a worker.
	tasks.WaitAllTasks();
	for (const render::sGeometry &geometry : made) {
		ASSERT_NE(geometry, nullptr);
		EXPECT_TRUE(Eventually([&] { return geometry->IsReady(); }));
		EXPECT_GT(geometry->GetDisplayListCount(), 0u);
	}
	made.clear();
	plus.RenderUninit();
}

} // namespace
} // namespace vx::test
