// The scene lit by its own lights: nodes holding Light components, placed by their Transforms,
// culled by the scene's light system and drawn by the render system, in a scene set up by
// SetupCoreSystemsAndComponents with a camera at the origin and the unit cube at (0, 0, 5), whose
// face at z = 4.5 fills the centre. Without ambient, the centre pixel is the light model's value
// for the material's diffuse 0.8: a linear light turned 60 degrees about y gives 0.8 x cos 60 =
// 0.4 (102); a point light of range 4 at (0, 0, 3.5) lies 1 away, attenuation 0.75, 0.6 (153);
// both saturate. A spot light at (2, 0, 0) with a shadow map shades a wall at z = 5 behind a box.
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/cameras_and_lights/environment.h"
#include "engine/scene/cameras_and_lights/light.h"
#include "engine/scene/cameras_and_lights/light_system.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"
#include "tests/engine/scene/render/scene_render_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace vx::core {
namespace {

using render::test::PixelAt;
using render::test::Rgba;

constexpr float kDegree = 3.14159265f / 180;
const Rgba kBackground = {0, 0, 255, 255};

void ExpectGrey(const Picture &picture, int x, int y, int value, int tolerance, const std::string &what) {
	const Rgba got = PixelAt(picture, x, y);
	for (int c = 0; c < 3; ++c)
		EXPECT_LE(std::abs(got[c] - value), tolerance)
		    << what << ": channel " << c << " at " << x << ", " << y << " is " << got[c] << ", not " << value;
}

class LitMainRoad : public test::SceneRenderFixture {
protected:
	void ReleaseScene() override {
		if (scene)
			scene->Dispose();
		scene.reset();
	}

	// The core systems, an Environment of the given ambient grey and the camera at the origin.
	void BuildScene(float ambient, float zoom = 3.2f) {
		scene = new Scene;
		scene->SetupCoreSystemsAndComponents(renderer.system.get());
		auto *environment = new Environment;
		environment->SetBackgroundColor(Color(0, 0, 1, 1));
		environment->SetAmbientColor(Color(ambient, ambient, ambient, 1));
		environment->SetAmbientIntensity(ambient > 0 ? 1.f : 0.f);
		scene->AddComponent(environment);
		auto *eye = new Node("eye");
		eye->AddComponent(new Transform);
		auto *camera = new Camera;
		camera->SetZoomFactor(zoom);
		camera->SetZNear(0.1f);
		camera->SetZFar(100);
		eye->AddComponent(camera);
		scene->AddNode(eye);
		scene->SetCurrentCamera(eye);
	}
	Node *AddObject(const char *name, const render::sGeometry &geometry, const Vector3 &position) {
		auto *node = new Node(name);
		node->AddComponent(new Transform(position));
		auto *object = new Object;
		object->SetGeometry(geometry);
		node->AddComponent(object);
		scene->AddNode(node);
		return node;
	}
	Light *AddLight(const char *name, Light::Model model, const Vector3 &position, const Vector3 &rotation) {
		auto *node = new Node(name);
		node->AddComponent(new Transform(position, rotation));
		auto *light = new Light;
		light->SetModel(model);
		node->AddComponent(light);
		scene->AddNode(node);
		return light;
	}
	Node *NodeOf(Light *light) { return light->GetNode(); }

	// One frame of the scene presented to the test's target, read back.
	Picture Frame() { return FrameOf(*scene); }
	// Commits what was set, then draws.
	Picture CommittedFrame() {
		scene->UpdateAndCommitWaitAll();
		return Frame();
	}

	void SpotShadow() {
		Plus plus;
		shared_ptr<Geometry> wall_data(plus.CreateCube(10, 10, 0.1f, "@core/materials/default.mat"));
		ASSERT_TRUE(wall_data);
		render::sGeometry wall = renderer.system->CreateGeometry(wall_data.get());
		ASSERT_TRUE(wall);
		while (!wall->IsReady() && !wall->IsFailed())
			future<void>().wait_for(1);
		ASSERT_FALSE(wall->IsFailed());
		for (bool shadowed : {true, false}) {
			SCOPED_TRACE(shadowed ? "shadow map" : "no shadow");
			BuildScene(0.2f, 1);
			AddObject("wall", wall, Vector3(0, 0, 5.05f));
			AddObject("box", cube, Vector3(2, 0, 2.5f));
			Light *spot = AddLight("spot", Light::Model_Spot, Vector3(2, 0, 0), Vector3::Zero);
			spot->SetRange(20);
			spot->SetConeAngle(45 * kDegree);
			spot->SetEdgeAngle(5 * kDegree);
			spot->SetShadowBias(0.01f);
			if (shadowed)
				spot->SetShadow(Light::Shadow_Map);
			const Picture picture = CommittedFrame();
			// Unshadowed, the shadow pixel has the light nearly on its axis: 0.16 + 0.8 x 0.75.
			ExpectGrey(picture, 44, 32, shadowed ? 41 : 194, 2, "in the box's shadow");
			ExpectGrey(picture, 19, 32, 150, 2, "lit off the axis");
			ReleaseScene();
		}
		wall.reset();
	}

	shared_ptr<Scene> scene;
};

TEST_F(LitMainRoad, SceneLightsLightTheCube) {
	OpenRenderer(0);
	ASSERT_FALSE(HasFatalFailure());
	struct Case {
		const char *name;
		bool linear, point;
		int centre;
	};
	const Case cases[] = {
	    {"linear light at 60 degrees", true, false, 102},
	    {"point light of range 4, 1 away", false, true, 153},
	    {"both", true, true, 255},
	    {"none", false, false, 0},
	};
	for (const Case &c : cases) {
		BuildScene(0);
		AddObject("cube", cube, Vector3(0, 0, 5));
		if (c.linear)
			AddLight("sun", Light::Model_Linear, Vector3::Zero, Vector3(0, 60 * kDegree, 0));
		if (c.point)
			AddLight("lamp", Light::Model_Point, Vector3(0, 0, 3.5f), Vector3::Zero)->SetRange(4);
		const Picture picture = CommittedFrame();
		ExpectGrey(picture, 32, 32, c.centre, 2, c.name);
		EXPECT_EQ(PixelAt(picture, 0, 0), kBackground) << c.name;
		EXPECT_EQ(PixelAt(picture, 63, 63), kBackground) << c.name;
		ReleaseScene();
	}
}

// A light's node disabled takes its light out at the next commit; enabled again, it comes back.
TEST_F(LitMainRoad, DisablingALightsNodeTakesItsLightOut) {
	OpenRenderer(0);
	ASSERT_FALSE(HasFatalFailure());
	BuildScene(0);
	AddObject("cube", cube, Vector3(0, 0, 5));
	AddLight("sun", Light::Model_Linear, Vector3::Zero, Vector3(0, 60 * kDegree, 0));
	Light *lamp = AddLight("lamp", Light::Model_Point, Vector3(0, 0, 3.5f), Vector3::Zero);
	lamp->SetRange(4);
	ExpectGrey(CommittedFrame(), 32, 32, 255, 2, "both");
	Node *lamp_node = NodeOf(lamp);
	ASSERT_NE(lamp_node, nullptr);
	// A frame draws what the commit before it left, so the frame of the commit that applies the
	// change still shows the light, and the next one shows the change.
	lamp_node->SetEnabled(false);
	ExpectGrey(Frame(), 32, 32, 255, 2, "drawn before the commit that disables");
	ExpectGrey(Frame(), 32, 32, 102, 2, "the point light's node disabled");
	lamp_node->SetEnabled(true);
	ExpectGrey(Frame(), 32, 32, 102, 2, "drawn before the commit that enables");
	ExpectGrey(Frame(), 32, 32, 255, 2, "enabled again");
}

// The spot light at (2, 0, 0) shining along +z with a shadow map, a closed box between it and a
// wall whose face lies at z = 5 and fills a view of zoom 1, and an ambient grey of 0.2: the wall
// reads 0.8 x 0.2 = 0.16 (41) in the box's shadow, and 0.16 + 0.8 x (1 - 6.374 / 20) x 5 / 6.374
// = 0.587 (150) where it lies 38 degrees off the spot's axis.
TEST_F(LitMainRoad, ASpotLightCastsTheBoxsShadowOnTheWall) {
	OpenRenderer(0);
	ASSERT_FALSE(HasFatalFailure());
	SpotShadow();
}

// The same with task workers: cull and shadow tasks run on them, the renderer on worker 0.
TEST_F(LitMainRoad, TheSpotShadowWithWorkers) {
	OpenRenderer(4);
	ASSERT_FALSE(HasFatalFailure());
	SpotShadow();
}

// A shadowed light whose node leaves the scene while frames are drawn on workers, the scene holding
// its only reference: the frame of that commit still draws it, the next one draws the wall by the
// ambient alone, and nothing reads the freed light.
TEST_F(LitMainRoad, AShadowedLightRemovedBetweenFrames) {
	OpenRenderer(4);
	ASSERT_FALSE(HasFatalFailure());
	BuildScene(0.2f, 1);
	AddObject("wall", cube, Vector3(0, 0, 5.5f));
	Light *spot = AddLight("spot", Light::Model_Spot, Vector3(2, 0, 0), Vector3::Zero);
	spot->SetRange(20);
	spot->SetConeAngle(45 * kDegree);
	spot->SetShadow(Light::Shadow_Map);
	scene->UpdateAndCommitWaitAll();
	const int lit = PixelAt(Frame(), 32, 32)[0];
	EXPECT_GT(lit, 41 + 10) << "the spot light reaches the centre";
	scene->RemoveNode(spot->GetNode());
	ExpectGrey(Frame(), 32, 32, lit, 2, "the frame of the commit that removes it");
	ExpectGrey(Frame(), 32, 32, 41, 2, "the light gone");
	ExpectGrey(Frame(), 32, 32, 41, 2, "and after");
}

} // namespace
} // namespace vx::core
