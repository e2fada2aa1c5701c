/*
 * Checks the environment and skybox scene components through their setters and getters. A
 * component outside a scene takes a new value at once, so those checks read it straight back. Once
 * the component is added to a scene and committed, a setter only queues its call, and the getter
 * returns the old value until CommitNow runs the queue. The later checks also use reference counts
 * and dropped pointers to show what the queued calls and the components keep alive.
 */
#include "engine/scene/cameras_and_lights/environment.h"

#include "engine/scene/cameras_and_lights/skybox.h"
#include "tests/engine/scene/scene_doubles.h"

#include <gtest/gtest.h>

#include <limits>

namespace vx::core {
namespace {

using test::CommitNow;

// NaN compares unequal even to itself, so a setter that stored it could not pass the equality
// check in the table below.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(EnvironmentTest, NewEnvironmentHasTheDefaultLook) {
	shared_ptr<Environment> environment(new Environment);
	EXPECT_EQ(environment->GetTimeOfDay(), 0.5f);
	EXPECT_EQ(environment->GetBackgroundColor(), Color::Black);
	EXPECT_EQ(environment->GetAmbientIntensity(), 1.f);
	EXPECT_EQ(environment->GetAmbientColor(), Color::Black);
	EXPECT_EQ(environment->GetFogColor(), Color::Black);
	EXPECT_EQ(environment->GetFogNear(), 0.f);
	EXPECT_EQ(environment->GetFogFar(), 0.f);
	EXPECT_EQ(environment->GetAspect(), "Environment");
	EXPECT_EQ(environment->GetState(), Ready);
	EXPECT_EQ(environment->GetRenderable(), nullptr);
}

TEST(EnvironmentTest, SettersKeepTheirRanges) {
	using Setter = void (Environment::*)(const float &);
	using Getter = float (Environment::*)() const;
	struct Case {
		Setter set;
		Getter get;
		float value, kept;
	};
	// Time of day is held within 0 to 1, so 3 is kept as 1, while an ambient intensity of 2 stays
	// 2 because only its lower end is limited. NaN ends as 0 in the rows that try it.
	const Case cases[] = {
	    {&Environment::SetTimeOfDay, &Environment::GetTimeOfDay, -0.5f, 0},
	    {&Environment::SetTimeOfDay, &Environment::GetTimeOfDay, 0.25f, 0.25f},
	    {&Environment::SetTimeOfDay, &Environment::GetTimeOfDay, 3, 1},
	    {&Environment::SetTimeOfDay, &Environment::GetTimeOfDay, kNaN, 0},
	    {&Environment::SetAmbientIntensity, &Environment::GetAmbientIntensity, -1, 0},
	    {&Environment::SetAmbientIntensity, &Environment::GetAmbientIntensity, 2, 2},
	    {&Environment::SetAmbientIntensity, &Environment::GetAmbientIntensity, kNaN, 0},
	    {&Environment::SetFogNear, &Environment::GetFogNear, 10, 10},
	    {&Environment::SetFogNear, &Environment::GetFogNear, -4, 0},
	    {&Environment::SetFogFar, &Environment::GetFogFar, 5, 5},
	    {&Environment::SetFogFar, &Environment::GetFogFar, kNaN, 0},
	};
	for (const Case &c : cases) {
		// A new environment for each row keeps the value set by one row from affecting the next.
		shared_ptr<Environment> environment(new Environment);
		(environment.get()->*c.set)(c.value);
		EXPECT_EQ((environment.get()->*c.get)(), c.kept) << c.value;
	}
	// The fog distances are not checked against each other.
	shared_ptr<Environment> environment(new Environment);
	environment->SetFogNear(10);
	environment->SetFogFar(5);
	EXPECT_EQ(environment->GetFogNear(), 10.f);
	EXPECT_EQ(environment->GetFogFar(), 5.f);
	// Components below 0 and above 1 would reveal any clamping.
	const Color odd(-1, 2, 0.5f, 0);
	environment->SetBackgroundColor(odd);
	environment->SetAmbientColor(odd);
	environment->SetFogColor(odd);
	EXPECT_EQ(environment->GetBackgroundColor(), odd) << "colours are stored as given";
	EXPECT_EQ(environment->GetAmbientColor(), odd);
	EXPECT_EQ(environment->GetFogColor(), odd);
}

// On a scene, the setters wait for the scene's commit; the queued call keeps the environment
// alive when it is removed meanwhile.
TEST(EnvironmentTest, SettersOfASceneEnvironmentWaitForTheCommit) {
	shared_ptr<Scene> scene(new Scene);
	shared_ptr<Environment> environment(new Environment);
	scene->AddComponent(environment.get());
	CommitNow(*scene);
	ASSERT_EQ(environment->GetScene(), scene.get());
	EXPECT_EQ(environment->GetCallQueue(), &scene->GetCommitQueue());

	environment->SetBackgroundColor(Color::Blue);
	// The order of these two calls matters: run in reverse, the -2 would come last and leave 0
	// instead of 0.5.
	environment->SetAmbientIntensity(-2);
	environment->SetAmbientIntensity(0.5f);
	EXPECT_EQ(environment->GetBackgroundColor(), Color::Black);
	EXPECT_EQ(environment->GetAmbientIntensity(), 1.f);
	scene->Update();
	scene->WaitUpdate();
	CommitNow(*scene);
	EXPECT_EQ(environment->GetBackgroundColor(), Color::Blue);
	EXPECT_EQ(environment->GetAmbientIntensity(), 0.5f) << "the last one queued wins";

	// This pointer owns nothing. The setter is queued before the removal and the reset, so its
	// call is still pending when the test gives up its own reference.
	Environment *raw = environment.get();
	raw->SetTimeOfDay(0.75f);
	scene->RemoveComponent(raw);
	environment.reset();
	CommitNow(*scene);
	EXPECT_TRUE(scene->GetComponents().empty());
}

// The three values are held; a queued setter holds its value until it applies.
TEST(SkyboxTest, HoldsItsShaderAndLayers) {
	shared_ptr<Skybox> sky(new Skybox);
	EXPECT_EQ(sky->GetShader(), nullptr);
	EXPECT_EQ(sky->GetLayerA(), nullptr);
	EXPECT_EQ(sky->GetLayerB(), nullptr);
	EXPECT_EQ(sky->GetState(), Ready);

	shared_ptr<gpu::Texture> a(new gpu::Texture("a")), b(new gpu::Texture("b"));
	shared_ptr<gpu::Shader> shader(new gpu::Shader("sky"));
	sky->SetLayerA(a);
	sky->SetLayerB(b);
	sky->SetShader(shader);
	EXPECT_EQ(sky->GetLayerA(), a);
	EXPECT_EQ(sky->GetLayerB(), b);
	EXPECT_EQ(sky->GetShader(), shader);
	// One reference is the local variable, the other the skybox's.
	EXPECT_EQ(a->get_refcount(), 2);

	shared_ptr<Scene> scene(new Scene);
	scene->AddComponent(sky.get());
	CommitNow(*scene);
	// The test keeps no reference to this texture, so until the commit the queued call has to hold
	// it.
	sky->SetLayerA(shared_ptr<gpu::Texture>(new gpu::Texture("later")));
	EXPECT_EQ(sky->GetLayerA(), a);
	CommitNow(*scene);
	// Stops the test here rather than dereferencing null on the next line.
	ASSERT_NE(sky->GetLayerA(), nullptr);
	EXPECT_EQ(sky->GetLayerA()->GetName(), "later");
	EXPECT_EQ(a->get_refcount(), 1) << "the old layer is released";
	scene->Dispose();
}

} // namespace
} // namespace vx::core
