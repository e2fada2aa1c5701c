// The light component: its values, the clamps of its setters (each reading the other fields as
// they are when it applies), its ranges, and what it owns.
#include "engine/scene/cameras_and_lights/light.h"

#include "engine/scene/nodes/component_factory.h"
#include "engine/scene/nodes/core_components.h"
#include "engine/scene/cameras_and_lights/light_system.h"
#include "engine/scene/transforms/transform.h"
#include "tests/engine/scene/light_values.h"
#include "tests/engine/scene/scene_doubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace vx::core {
namespace {

using test::CommitNow;

// NaN compares unequal to everything, itself included, so no row could expect NaN back through
// EXPECT_EQ. The rows that pass it in expect a plain number, the lower bound of the setter's
// clamp.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// Radians in one degree. The light keeps its angles in radians, so 85 * kDegree is about 1.4835.
const float kDegree = 0.017453292f;

TEST(LightTest, NewLightIsAnUnlimitedUnshadowedPointLight) {
	shared_ptr<Light> light(new Light);
	EXPECT_EQ(light->GetAspect(), "Light");
	EXPECT_EQ(light->GetState(), Ready);
	EXPECT_EQ(light->GetRenderable(), nullptr);
	EXPECT_EQ(light->GetModel(), Light::Model_Point);
	EXPECT_EQ(light->GetShadow(), Light::Shadow_None);
	EXPECT_FALSE(light->GetShadowCastAll());
	EXPECT_EQ(light->GetShadowRange(), 0.f);
	EXPECT_EQ(light->GetShadowBias(), 0.01f);
	EXPECT_EQ(light->GetShadowSplit(), Vector4(0.25f, 0.25f, 0.25f, 0.25f));
	EXPECT_EQ(light->GetShadowSplit().w, 0.25f);
	EXPECT_EQ(light->GetZNear(), 0.01f);
	EXPECT_EQ(light->GetRange(), 0.f);
	// A stored range of 0 means no limit, and the effective range puts 500000 in its place.
	EXPECT_EQ(light->GetEffectiveRange(), 500000.f);
	EXPECT_EQ(light->GetClipDistance(), 250.f);
	EXPECT_EQ(light->GetDiffuseColor(), Color::White);
	EXPECT_EQ(light->GetSpecularColor(), Color::Black);
	EXPECT_EQ(light->GetShadowColor(), Color::Black);
	EXPECT_EQ(light->GetDiffuseIntensity(), 1.f);
	EXPECT_EQ(light->GetSpecularIntensity(), 0.f);
	EXPECT_EQ(light->GetConeAngle(), 0.5235988f) << "30 degrees";
	EXPECT_EQ(light->GetEdgeAngle(), 0.17453294f) << "10 degrees";
	EXPECT_EQ(light->GetProjectionTexture(), nullptr);
}

// One setter on a light prepared by the row: the value it keeps. A setter's clamp reads the other
// fields of the light as they are when it applies.
TEST(LightTest, SettersClampAgainstTheOtherFields) {
	using Prepare = std::function<void(Light &)>;
	using Apply = std::function<float(Light &, float)>;
	// Leaves the defaults that the clamps read: a point light with range 0, a cone of 30 degrees
	// and an edge of 10.
	const Prepare fresh = [](Light &) {};
	// The returned lambda copies range, because it runs in the loop below, long after this call
	// has returned. A capture by reference would dangle.
	const auto ranged = [](float range) { return [range](Light &l) { l.SetRange(range); }; };
	const auto linear_ranged = [](float range) {
		return [range](Light &l) {
			l.SetRange(range);
			// The range field keeps its value, but GetRange reports 0 for a linear light. The near
			// distance then has no bounds: with a range of 10 stored, 20 stays 20 and -1 stays -1.
			l.SetModel(Light::Model_Linear);
		};
	};
	// The comma operator runs the setter first and then yields what the getter returns, so each of
	// these helpers gives the value kept after the clamp.
	const Apply shadow_range = [](Light &l, float v) { return l.SetShadowRange(v), l.GetShadowRange(); };
	const Apply shadow_bias = [](Light &l, float v) { return l.SetShadowBias(v), l.GetShadowBias(); };
	const Apply z_near = [](Light &l, float v) { return l.SetZNear(v), l.GetZNear(); };
	// Reads the field and not GetRange, whose answer also depends on the model, so the rows check
	// what the setter stored.
	const Apply range = [](Light &l, float v) { return l.SetRange(v), l.range; };
	const Apply clip = [](Light &l, float v) { return l.SetClipDistance(v), l.GetClipDistance(); };
	const Apply cone = [](Light &l, float v) { return l.SetConeAngle(v), l.GetConeAngle(); };
	const Apply edge = [](Light &l, float v) { return l.SetEdgeAngle(v), l.GetEdgeAngle(); };
	const Apply diffuse = [](Light &l, float v) { return l.SetDiffuseIntensity(v), l.GetDiffuseIntensity(); };
	const Apply specular = [](Light &l, float v) { return l.SetSpecularIntensity(v), l.GetSpecularIntensity(); };
	struct Case {
		const char *what;
		Prepare prepare;
		Apply apply;
		float value;
		float kept;
	};
	// The near distance is clamped only when the range exceeds 0.001. With a range of 10, 20 drops
	// to 10 and 0.0001 rises to 0.001, while a range of 0 or of exactly 0.001 lets the value
	// through. The cone and the edge are each capped at a right angle less the other: 85 degrees
	// of cone against an edge of 10 gives 1.5707964 - 0.17453294, about 1.396 or 80 degrees.
	const Case cases[] = {
	    {"shadow range", fresh, shadow_range, 30, 30},
	    {"shadow range below 0", fresh, shadow_range, -1, 0},
	    {"shadow range NaN", fresh, shadow_range, kNaN, 0},
	    {"shadow bias", fresh, shadow_bias, 0.5f, 0.5f},
	    {"shadow bias below 0", fresh, shadow_bias, -0.5f, 0},
	    {"shadow bias NaN", fresh, shadow_bias, kNaN, 0},
	    {"range", fresh, range, 12, 12},
	    {"range below 0", fresh, range, -12, 0},
	    {"range NaN", fresh, range, kNaN, 0},
	    {"clip distance", fresh, clip, 40, 40},
	    {"clip distance 0", fresh, clip, 0, 0},
	    {"clip distance NaN", fresh, clip, kNaN, 0},
	    {"z near below the least", ranged(10), z_near, 0.0001f, 0.001f},
	    {"z near beyond the range", ranged(10), z_near, 20, 10},
	    {"z near within", ranged(10), z_near, 2, 2},
	    {"z near negative", ranged(10), z_near, -3, 0.001f},
	    {"z near NaN", ranged(10), z_near, kNaN, 0.001f},
	    {"z near without a range", fresh, z_near, 0.0001f, 0.0001f},
	    {"z near with a range of the least", ranged(0.001f), z_near, 5, 5},
	    {"z near of a linear light", linear_ranged(10), z_near, 20, 20},
	    {"z near of a linear light, negative", linear_ranged(10), z_near, -1, -1},
	    {"cone 85 against the edge of 10", fresh, cone, 85 * kDegree, 1.5707964f - 0.17453294f},
	    {"cone", fresh, cone, 0.25f, 0.25f},
	    {"cone below 0", fresh, cone, -0.25f, 0},
	    {"cone NaN", fresh, cone, kNaN, 0},
	    {"cone infinite", fresh, cone, kInf, 1.5707964f - 0.17453294f},
	    {"edge 85 against the cone of 30", fresh, edge, 85 * kDegree, 1.5707964f - 0.5235988f},
	    {"edge below 0", fresh, edge, -1, 0},
	    {"edge NaN", fresh, edge, kNaN, 0},
	    {"diffuse intensity is not clamped", fresh, diffuse, -2, -2},
	    {"specular intensity is not clamped", fresh, specular, 7, 7},
	};
	for (const Case &c : cases) {
		// A new light for each row, since a value left by one row would move the clamps of the
		// next.
		shared_ptr<Light> light(new Light);
		c.prepare(*light);
		EXPECT_EQ(c.apply(*light, c.value), c.kept) << c.what;
	}
}

TEST(LightTest, ShadowSplitSharesStayWithinZeroAndOne) {
	struct Case {
		Vector4 value, kept;
	};
	// Each share is clamped on its own and the four are not scaled to a sum of 1: the first row
	// keeps 1, 0, 0.5 and 0.5, which add up to 2. NaN becomes 0, and the infinities go to the
	// nearer end.
	const Case cases[] = {
	    {{2, -1, 0.5f, 0.5f}, {1, 0, 0.5f, 0.5f}},
	    {{kNaN, 0.1f, kInf, -kInf}, {0, 0.1f, 1, 0}},
	    {{0, 0, 0, 2}, {0, 0, 0, 1}},
	};
	for (const Case &c : cases) {
		shared_ptr<Light> light(new Light);
		light->SetShadowSplit(c.value);
		const Vector4 kept = light->GetShadowSplit();
		EXPECT_EQ(kept.x, c.kept.x);
		EXPECT_EQ(kept.y, c.kept.y);
		EXPECT_EQ(kept.z, c.kept.z);
		EXPECT_EQ(kept.w, c.kept.w);
	}
}

// The cone and the edge together never pass a right angle, whichever comes first.
TEST(LightTest, ConeAndEdgeShareARightAngle) {
	shared_ptr<Light> light(new Light);
	// The default edge of 10 degrees leaves 80 for the cone. The limit comes from a subtraction in
	// radians, so the clamped results are compared with a tolerance for rounding.
	light->SetConeAngle(85 * kDegree);
	EXPECT_FLOAT_EQ(light->GetConeAngle(), 80 * kDegree);
	light->SetEdgeAngle(5 * kDegree);
	EXPECT_EQ(light->GetEdgeAngle(), 5 * kDegree) << "stored unchanged: the cone leaves 10 degrees";
	// The cone still holds 80 degrees, so the edge is cut from 30 to 10. The setter being called
	// gives way, and the angle already stored stays as it is.
	light->SetEdgeAngle(30 * kDegree);
	EXPECT_FLOAT_EQ(light->GetEdgeAngle(), 10 * kDegree);
}

TEST(LightTest, RangeOfALinearLightCountsAsUnlimited) {
	struct Case {
		Light::Model model;
		float range;
		float reported, effective;
	};
	// Only the linear model hides its range: 7 is reported as 0 and counts as 500000. Model_Last
	// goes the same way as point and spot, so its 9 comes back unchanged.
	const Case cases[] = {
	    {Light::Model_Point, 0, 0, 500000}, {Light::Model_Point, 7, 7, 7},       {Light::Model_Spot, 7, 7, 7},
	    {Light::Model_Spot, 0, 0, 500000},  {Light::Model_Linear, 7, 0, 500000}, {Light::Model_Linear, 0, 0, 500000},
	    {Light::Model_Last, 9, 9, 9},
	};
	for (const Case &c : cases) {
		shared_ptr<Light> light(new Light);
		light->SetModel(c.model);
		light->SetRange(c.range);
		EXPECT_EQ(light->GetRange(), c.reported) << c.model << " " << c.range;
		EXPECT_EQ(light->GetEffectiveRange(), c.effective) << c.model << " " << c.range;
	}
}

// Held by the light system, the setters wait for its commit and apply in the order queued: the
// range set first bounds the near distance set after it.
TEST(LightTest, SettersOfAHeldLightApplyInQueueOrderAtTheCommit) {
	test::HeldLight held;
	const shared_ptr<Scene> &scene = held.scene;
	const shared_ptr<Node> &node = held.node;
	const shared_ptr<Light> &light = held.light;
	// Belonging to a system is what makes the setters wait. Without one they would apply at once
	// and the checks before the commit would fail.
	ASSERT_NE(light->GetSceneSystem(), nullptr);
	EXPECT_EQ(light->GetSceneSystem(), scene->GetSystem("Light"));

	light->SetRange(10);
	light->SetZNear(20);
	light->SetModel(Light::Model_Spot);
	EXPECT_EQ(light->GetRange(), 0.f) << "nothing applies before the commit";
	EXPECT_EQ(light->GetModel(), Light::Model_Point);
	CommitNow(*scene);
	EXPECT_EQ(light->GetRange(), 10.f);
	// The clamp runs at the commit, after the range of 10 has been applied. Had it run at the
	// call, with the range still 0, the near distance would have kept 20.
	EXPECT_EQ(light->GetZNear(), 10.f);
	EXPECT_EQ(light->GetModel(), Light::Model_Spot);

	// The other order: near first, while the range is still 10.
	light->SetZNear(15);
	// A wider range does not bring back what an earlier clamp cut off: 15 has already become 10
	// when 20 applies.
	light->SetRange(20);
	CommitNow(*scene);
	EXPECT_EQ(light->GetZNear(), 10.f);
	EXPECT_EQ(light->GetRange(), 20.f);

	scene->RemoveNode(node.get());
	// The light leaves its system only once the removal is committed.
	CommitNow(*scene);
	EXPECT_EQ(light->GetSceneSystem(), nullptr);
	// The range is still 20, so 15 fits and is kept without a commit.
	light->SetZNear(15);
	EXPECT_EQ(light->GetZNear(), 15.f) << "at once again";
	scene->Dispose();
}

TEST(LightTest, HoldsItsProjectionTextureWithAReference) {
	shared_ptr<gpu::Texture> texture(new gpu::Texture("projected"));
	shared_ptr<Light> light(new Light);
	light->SetProjectionTexture(texture);
	EXPECT_EQ(light->GetProjectionTexture(), texture.get());
	EXPECT_EQ(texture->get_refcount(), 2) << "the getter adds none";
	// Setting null gives up the held reference. The cast gives the null the same pointer type as
	// the texture.get() passed below.
	light->SetProjectionTexture(static_cast<gpu::Texture *>(nullptr));
	EXPECT_EQ(texture->get_refcount(), 1);
	light->SetProjectionTexture(texture.get());
	EXPECT_EQ(texture->get_refcount(), 2);
	// This was the only reference to the light, so the reset destroys it.
	light.reset();
	EXPECT_EQ(texture->get_refcount(), 1) << "released with the light";
}

TEST(LightTest, ActsAsTheRenderSystemsLightSource) {
	shared_ptr<Node> node(new Node("lamp"));
	shared_ptr<Light> light(new Light);
	node->AddComponent(light.get());
	EXPECT_EQ(light->GetWorld(), Matrix4::Identity) << "no Transform places it at the origin";
	// The Transform arrives after the light, and after GetWorld has already answered once, so the
	// light has to look for it at each call and not keep the earlier identity.
	node->AddComponent(new Transform(Vector3(1, 2, 3)));
	EXPECT_EQ(light->GetWorld().GetTranslation(), Vector3(1, 2, 3));

	shared_ptr<gpu::Texture> texture(new gpu::Texture("projected"));
	light->SetDiffuseColor(Color(1, 0.5f, 0.25f, 1));
	light->SetDiffuseIntensity(2);
	light->SetSpecularColor(Color(0.5f, 0.5f, 0.5f, 0.5f));
	light->SetSpecularIntensity(0.5f);
	light->SetModel(Light::Model_Linear);
	light->SetRange(30);
	light->SetClipDistance(40);
	light->SetShadowBias(0.2f);
	light->SetShadowColor(Color(0.1f, 0.2f, 0.3f, 1));
	light->SetProjectionTexture(texture);
	light->SetShadow(Light::Shadow_Map);
	light->SetShadowCastAll(true);
	light->SetShadowRange(80);
	light->SetShadowSplit(Vector4(0.1f, 0.2f, 0.3f, 0.4f));
	light->SetZNear(0.5f);
	// The node is in no scene, so the setters above have already applied and the values can be
	// read without a commit.
	const render::LightValues values = light->GetLightValues();
	// Intensity multiplies all four channels, alpha too: (1, 0.5, 0.25, 1) times 2 gives (2, 1,
	// 0.5, 2). An alpha above 1 is therefore expected.
	EXPECT_EQ(values.diffuse, Color(2, 1, 0.5f, 2));
	EXPECT_EQ(values.diffuse.a, 2.f);
	EXPECT_EQ(values.specular, Color(0.25f, 0.25f, 0.25f, 0.25f));
	EXPECT_EQ(values.range, 0.f) << "a linear light has no range";
	EXPECT_EQ(values.clip_distance, 40.f);
	// Neither angle was set above, so these are the defaults passed through.
	EXPECT_EQ(values.cone_angle, light->GetConeAngle());
	EXPECT_EQ(values.edge_angle, light->GetEdgeAngle());
	EXPECT_EQ(values.projection, texture.get());
	EXPECT_EQ(values.shadow_bias, 0.2f);
	EXPECT_EQ(values.shadow_color, Color(0.1f, 0.2f, 0.3f, 1));
	EXPECT_EQ(values.model, render::LightValues::ModelLinear);
	EXPECT_EQ(values.shadow, render::LightValues::ShadowMap);
	EXPECT_TRUE(values.shadow_cast_all);
	EXPECT_EQ(values.shadow_range, 80.f);
	EXPECT_EQ(values.shadow_split, Vector4(0.1f, 0.2f, 0.3f, 0.4f));
	EXPECT_EQ(values.z_near, 0.5f);
	EXPECT_EQ(values.slice_count, 0u);
}

TEST(LightTest, TheFactoryMakesLightsOnNodesBesideATransform) {
	ComponentFactory factory;
	// Lookup by name finds the light only after this registration.
	RegisterCoreComponents(factory);
	const ComponentInfo *info = factory.GetComponentInfo("vx::core::Light");
	ASSERT_NE(info, nullptr);
	EXPECT_EQ(info->GetAspect(), "Light");
	// Stops the test here if the list is empty, before the next line indexes it.
	ASSERT_EQ(info->GetRequiredAspects().size(), 1u);
	EXPECT_EQ(info->GetRequiredAspects()[0], "Transform");
	shared_ptr<Component> made(factory.Make("vx::core::Light"));
	ASSERT_NE(made, nullptr);
	// The aspect is only a string, so the cast checks that the object really is a Light.
	EXPECT_NE(dynamic_cast<Light *>(made.get()), nullptr);
	EXPECT_EQ(made->GetAspect(), "Light");
}

} // namespace
} // namespace vx::core
