#pragma once

// Lights for the scene tests: one with every reflected value off its registered default and the
// check that another holds the same values, and a light held by the light system of a running
// scene.

#include "engine/scene/cameras_and_lights/light.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"

#include <gtest/gtest.h>

#include <string>

namespace vx::test {

// A shadowed spot light, disabled, its projection texture left empty.
inline shared_ptr<core::Light> MakeSpotLightOffItsDefaults() {
	using core::Light;
	shared_ptr<Light> light(new Light);
	light->SetModel(Light::Model_Spot);
	light->SetShadow(Light::Shadow_Map);
	light->SetShadowCastAll(true);
	light->SetShadowRange(60);
	light->SetShadowBias(0.125f);
	light->SetShadowSplit(Vector4(0.5f, 0.25f, 0.125f, 1));
	light->SetRange(40);
	light->SetZNear(0.5f);
	light->SetClipDistance(75);
	light->SetDiffuseColor(Color(1, 0.5f, 0.25f, 1));
	light->SetSpecularColor(Color(0.25f, 0.25f, 1, 1));
	light->SetShadowColor(Color(0.1f, 0.2f, 0.3f, 0.5f));
	light->SetDiffuseIntensity(2.5f);
	light->SetSpecularIntensity(0.75f);
	light->SetConeAngle(0.3f);
	light->SetEdgeAngle(0.05f);
	light->SetEnabled(false);
	return light;
}

inline void ExpectSameLightValues(const core::Light &read, const core::Light &written, const std::string &where) {
	EXPECT_EQ(read.GetModel(), written.GetModel()) << where;
	EXPECT_EQ(read.GetShadow(), written.GetShadow()) << where;
	EXPECT_EQ(read.GetShadowCastAll(), written.GetShadowCastAll()) << where;
	EXPECT_EQ(read.GetShadowRange(), written.GetShadowRange()) << where;
	EXPECT_EQ(read.GetShadowBias(), written.GetShadowBias()) << where;
	EXPECT_EQ(read.GetShadowSplit(), written.GetShadowSplit()) << where;
	EXPECT_EQ(read.GetShadowSplit().w, written.GetShadowSplit().w) << where;
	EXPECT_EQ(read.GetZNear(), written.GetZNear()) << where;
	EXPECT_EQ(read.GetRange(), written.GetRange()) << where;
	EXPECT_EQ(read.GetClipDistance(), written.GetClipDistance()) << where;
	EXPECT_EQ(read.GetDiffuseColor(), written.GetDiffuseColor()) << where;
	EXPECT_EQ(read.GetSpecularColor(), written.GetSpecularColor()) << where;
	EXPECT_EQ(read.GetShadowColor(), written.GetShadowColor()) << where;
	EXPECT_EQ(read.GetDiffuseIntensity(), written.GetDiffuseIntensity()) << where;
	EXPECT_EQ(read.GetSpecularIntensity(), written.GetSpecularIntensity()) << where;
	EXPECT_EQ(read.GetConeAngle(), written.GetConeAngle()) << where;
	EXPECT_EQ(read.GetEdgeAngle(), written.GetEdgeAngle()) << where;
	EXPECT_EQ(read.GetProjectionTexture(), written.GetProjectionTexture()) << where;
	EXPECT_EQ(read.GetEnabled(), written.GetEnabled()) << where;
}

// A scene with its core systems and a node "lamp" with a Transform and a light, committed: the
// light system holds the light. Dispose the scene at the end.
struct HeldLight {
	HeldLight() {
		scene->SetupCoreSystemsAndComponents(nullptr);
		node->AddComponent(new core::Transform);
		node->AddComponent(light.get());
		scene->AddNode(node.get());
		scene->Commit();
		scene->WaitCommit();
	}

	shared_ptr<core::Scene> scene{new core::Scene};
	shared_ptr<core::Node> node{new core::Node("lamp")};
	shared_ptr<core::Light> light{new core::Light};
};

} // namespace vx::test
