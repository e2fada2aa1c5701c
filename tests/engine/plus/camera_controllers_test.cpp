// The camera controllers over a scripted keyboard and mouse: the exact arithmetic of their moves,
// turns, zoom and smoothing, and what they write into a node.
#include "engine/math/matrix4.h"
#include "engine/plus/fps_controller.h"
#include "engine/plus/orbital_controller.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/transforms/transform.h"
#include "tests/engine/plus/scripted_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

namespace {

using vx::FPSController;
using vx::Matrix3;
using vx::Matrix4;
using vx::OrbitalController;
using vx::time;
using vx::Vector3;
using vx::core::Node;
using vx::core::Transform;
using vx::input::Device;
using vx::test::ScriptedInput;

class CameraControllers : public ::testing::Test {
protected:
	void SetUp() override { input.keyboard.Release(), input.mouse.Release(); }
	void TearDown() override { input.keyboard.Release(), input.mouse.Release(); }

	void Hold(std::initializer_list<Device::KeyCode> keys) {
		input.keyboard.keys.clear();
		input.keyboard.keys.insert(keys);
	}
	// A drag of (dx, dy) pixels with the left button down.
	void Drag(float dx, float dy) {
		input.mouse.buttons = {Device::Button0};
		input.mouse.Move(200, 200, dx, dy);
	}
	void Wheel(float notches) { input.mouse.values[Device::InputRotY] = notches; }

	ScriptedInput &input = vx::test::InstallScriptedInput();
};

std::string Text(const Vector3 &v) {
	return std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z);
}

void ExpectNear(const Vector3 &got, const Vector3 &expected, float tolerance = 1e-5f) {
	EXPECT_NEAR(got.x, expected.x, tolerance) << Text(got);
	EXPECT_NEAR(got.y, expected.y, tolerance) << Text(got);
	EXPECT_NEAR(got.z, expected.z, tolerance) << Text(got);
}

TEST_F(CameraControllers, FpsStartsWhereItIsMadeAndStaysWithoutInput) {
	FPSController fps(1, 2, 3);
	EXPECT_EQ(fps.GetPos(), Vector3(1, 2, 3));
	EXPECT_EQ(fps.GetRot(), Vector3(0, 0, 0));
	fps.Update(time(0.5f));
	EXPECT_EQ(fps.GetPos(), Vector3(1, 2, 3));
	EXPECT_EQ(fps.GetRot(), Vector3(0, 0, 0));
}

TEST_F(CameraControllers, FpsKeysMoveTheUnturnedCameraAlongItsAxes) {
	using D = Device;
	struct Case {
		std::initializer_list<D::KeyCode> keys;
		Vector3 moved;
	};
	// dt 0.5 s at the default speed 10: 5 units a straight step; left Shift multiplies by 4.
	const Case cases[] = {
	    {{D::KeyW}, {0, 0, 5}},
	    {{D::KeyZ}, {0, 0, 5}},
	    {{D::KeyUp}, {0, 0, 5}},
	    {{D::KeyS}, {0, 0, -5}},
	    {{D::KeyDown}, {0, 0, -5}},
	    {{D::KeyA}, {-5, 0, 0}},
	    {{D::KeyQ}, {-5, 0, 0}},
	    {{D::KeyLeft}, {-5, 0, 0}},
	    {{D::KeyD}, {5, 0, 0}},
	    {{D::KeyRight}, {5, 0, 0}},
	    {{D::KeyW, D::KeyLShift}, {0, 0, 20}},
	    {{D::KeyLShift}, {0, 0, 0}},
	    // Forward wins over back, left over right.
	    {{D::KeyW, D::KeyS}, {0, 0, 5}},
	    {{D::KeyA, D::KeyD}, {-5, 0, 0}},
	    // Not normalised: a diagonal step is longer.
	    {{D::KeyW, D::KeyD}, {5, 0, 5}},
	    {{D::KeyS, D::KeyA, D::KeyLShift}, {-20, 0, -20}},
	    {{D::KeyE, D::KeyRShift}, {0, 0, 0}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Text(c.moved));
		Hold(c.keys);
		FPSController fps;
		fps.Update(time(0.5f));
		EXPECT_EQ(fps.GetPos(), c.moved);
		EXPECT_EQ(fps.GetRot(), Vector3(0, 0, 0));
	}
}

TEST_F(CameraControllers, FpsStepIsSecondsPlusNanosecondsTimesSpeed) {
	Hold({Device::KeyW});
	struct Case {
		time dt;
		float speed, turbo, z;
	};
	const Case cases[] = {{time(0, 100000000), 10, 4, 1},
	                      {time(2, 0), 3, 4, 6},
	                      {time(1, 500000000), 2, 4, 3},
	                      {time(0, 0), 10, 4, 0},
	                      {time(-1, 0), 10, 4, -10}};
	for (const Case &c : cases) {
		FPSController fps(0, 0, 0, c.speed, c.turbo);
		fps.Update(c.dt);
		EXPECT_FLOAT_EQ(fps.GetPos().z, c.z) << c.dt.sec << "." << c.dt.ns;
	}
	// Repeated frames add exactly one unit each at 0.1 s.
	FPSController fps(0, 0, -6);
	for (int frame = 1; frame <= 4; ++frame) {
		fps.Update(time(0.1f));
		EXPECT_EQ(fps.GetPos().z, -6.f + float(frame)) << frame;
	}
}

TEST_F(CameraControllers, FpsMovesAlongItsOwnTurnedAxes) {
	Hold({Device::KeyW});
	FPSController fps;
	// Turned a quarter to the right: +Z turns towards +X. The target rotation stays 0, so the
	// camera turns back after the move, which used the rotation it had.
	fps.SetRot(Vector3(0, 1.5707964f, 0));
	fps.Update(time(0.1f));
	ExpectNear(fps.GetPos(), Vector3(1, 0, 0));
	EXPECT_EQ(fps.GetRot(), Vector3(0, 0, 0));
	// Pitched a quarter turn, the forward step climbs or sinks a whole unit.
	FPSController down;
	down.SetRot(Vector3(1.5707964f, 0, 0));
	down.Update(time(0.1f));
	const Vector3 z = Matrix3::FromEuler(Vector3(1.5707964f, 0, 0)).GetZ();
	ExpectNear(down.GetPos(), z);
	EXPECT_NEAR(std::fabs(down.GetPos().y), 1.f, 1e-5f);
}

TEST_F(CameraControllers, FpsTurnsPerPixelWhileTheLeftButtonIsHeld) {
	struct Case {
		float dx, dy;
		time dt;
		bool button;
		Vector3 rot;
	};
	const float pi = 3.1415927f;
	const Case cases[] = {
	    {100, 0, time(0.1f), true, {0, 0.5f, 0}},
	    {100, 0, time(7, 0), true, {0, 0.5f, 0}},
	    {-40, 0, time(0.1f), true, {0, -0.2f, 0}},
	    {0, 100, time(0.1f), true, {-0.5f, 0, 0}},
	    {0, -100, time(0.1f), true, {0.5f, 0, 0}},
	    // The pitch stops at plus or minus pi, not at a quarter turn.
	    {0, -1000, time(0.1f), true, {pi, 0, 0}},
	    {0, 1000, time(0.1f), true, {-pi, 0, 0}},
	    {100, 100, time(0.1f), false, {0, 0, 0}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
		input.mouse.Release();
		input.mouse.Move(300, 300, c.dx, c.dy);
		if (c.button)
			input.mouse.buttons = {Device::Button0};
		FPSController fps;
		fps.Update(c.dt);
		EXPECT_FLOAT_EQ(fps.GetRot().x, c.rot.x);
		EXPECT_FLOAT_EQ(fps.GetRot().y, c.rot.y);
		EXPECT_EQ(fps.GetRot().z, 0);
		EXPECT_EQ(fps.GetPos(), Vector3(0, 0, 0));
	}
	// Other buttons do not turn.
	input.mouse.Release();
	input.mouse.Move(300, 300, 100, 100);
	input.mouse.buttons = {Device::Button1, Device::Button2};
	FPSController fps;
	fps.Update(time(0.1f));
	EXPECT_EQ(fps.GetRot(), Vector3(0, 0, 0));
}

TEST_F(CameraControllers, FpsSmoothingRunsOncePerUpdateWhateverDt) {
	FPSController fps(4, 0, 0);
	fps.SetSmoothFactor(0.5f, 0.5f);
	fps.SetPos(Vector3(0, 0, 0));
	fps.SetRot(Vector3(0, 1, 0));
	fps.Update(time(0, 0));
	EXPECT_EQ(fps.GetPos(), Vector3(2, 0, 0));
	EXPECT_EQ(fps.GetRot(), Vector3(0, 0.5f, 0));
	fps.Update(time(100, 0));
	EXPECT_EQ(fps.GetPos(), Vector3(3, 0, 0));
	EXPECT_EQ(fps.GetRot(), Vector3(0, 0.25f, 0));
	// The default factors put the camera back on its targets at once.
	FPSController snap(1, 2, 3);
	snap.SetPos(Vector3(9, 9, 9));
	snap.SetRot(Vector3(1, 1, 1));
	EXPECT_EQ(snap.GetPos(), Vector3(9, 9, 9));
	snap.Update(time(0.1f));
	EXPECT_EQ(snap.GetPos(), Vector3(1, 2, 3));
	EXPECT_EQ(snap.GetRot(), Vector3(0, 0, 0));
	// A factor of 0 freezes the camera while its targets move.
	Hold({Device::KeyW});
	FPSController frozen;
	frozen.SetSmoothFactor(0, 1);
	frozen.Update(time(1, 0));
	EXPECT_EQ(frozen.GetPos(), Vector3(0, 0, 0));
	frozen.SetSmoothFactor(1, 1);
	Hold({});
	frozen.Update(time(1, 0));
	EXPECT_EQ(frozen.GetPos(), Vector3(0, 0, 10));
}

TEST_F(CameraControllers, FpsWritesPositionAndRotationIntoTheNode) {
	FPSController fps(1, 2, 3);
	fps.SetRot(Vector3(0.25f, 0.5f, 0));
	vx::shared_ptr<Node> node(new Node("eye"));
	node->AddComponent(new Transform);
	fps.ApplyToNode(node.get());
	EXPECT_EQ(node->GetTransform()->GetPosition(), Vector3(1, 2, 3));
	EXPECT_EQ(node->GetTransform()->GetRotation(), Vector3(0.25f, 0.5f, 0));
	// A null node or one without a transform takes nothing; the update still runs.
	vx::shared_ptr<Node> bare(new Node("bare"));
	fps.Update(time(0, 0)); // back to the unturned target rotation
	Hold({Device::KeyW});
	fps.ApplyToNode(nullptr);
	fps.ApplyToNode(bare.get());
	fps.UpdateAndApplyToNode(nullptr, time(0.1f));
	fps.UpdateAndApplyToNode(bare.get(), time(0.1f));
	EXPECT_EQ(bare->GetTransform(), nullptr);
	EXPECT_EQ(fps.GetPos().z, 5.f);
	fps.UpdateAndApplyToNode(node.get(), time(0, 0));
	EXPECT_EQ(node->GetTransform()->GetPosition(), fps.GetPos());
	EXPECT_EQ(node->GetTransform()->GetRotation(), Vector3(0, 0, 0));
}

// The world matrix the orbital controller writes, read back from a node outside any scene.
Matrix4 OrbitWorld(OrbitalController &orbit) {
	vx::shared_ptr<Node> node(new Node("orbit"));
	node->AddComponent(new Transform);
	orbit.ApplyToNode(node.get());
	return node->GetTransform()->GetWorld();
}

TEST_F(CameraControllers, OrbitSitsAtTheDistanceBehindTheOrigin) {
	OrbitalController orbit;
	const Matrix4 world = OrbitWorld(orbit);
	ExpectNear(world.GetTranslation(), Vector3(0, 0, -10));
	ExpectNear(world.GetRow(0), Vector3(1, 0, 0));
	ExpectNear(world.GetRow(1), Vector3(0, 1, 0));
	ExpectNear(world.GetRow(2), Vector3(0, 0, 1));
	// Nothing for a null node or one without a transform; the update still runs.
	vx::shared_ptr<Node> bare(new Node("bare"));
	Wheel(1);
	orbit.ApplyToNode(nullptr);
	orbit.UpdateAndApplyToNode(nullptr, time(0.1f));
	orbit.UpdateAndApplyToNode(bare.get(), time(0.1f));
	EXPECT_EQ(bare->GetTransform(), nullptr);
	ExpectNear(OrbitWorld(orbit).GetTranslation(), Vector3(0, 0, -10.f / 9.f), 1e-5f);
}

TEST_F(CameraControllers, OrbitWheelZoomsByItsFactorAndStopsAtOne) {
	struct Case {
		std::initializer_list<float> notches;
		time dt;
		float distance;
	};
	const Case cases[] = {
	    {{1}, time(0.1f), 10.f / 3.f},                            // k = 1 x 20 x 0.1 + 1 = 3
	    {{-1}, time(0.1f), 30},                                   // towards the user
	    {{2}, time(0.1f), 2},                                     // k = 5
	    {{1, -1}, time(0.1f), 10},                                // away and back
	    {{1, 1, 1}, time(0.1f), 1},                               // 10 / 27 stops at 1
	    {{0}, time(0.1f), 10},                                    // no notch
	    {{1}, time(0, 0), 10},                                    // k = 1
	    {{-1, -1, -1, -1}, time(1, 0), 10 * 21.f * 21 * 21 * 21}, // no upper bound
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.distance);
		OrbitalController orbit;
		for (float notch : c.notches) {
			Wheel(notch);
			orbit.Update(c.dt);
		}
		const Matrix4 world = OrbitWorld(orbit);
		EXPECT_FLOAT_EQ(world.GetTranslation().z, -c.distance);
		EXPECT_EQ(world.GetTranslation().x, 0);
	}
}

TEST_F(CameraControllers, OrbitDragTurnsAboutTheWorldYAndTheCameraX) {
	// 2.5 x t per pixel: at dt 0.2 s, pi / 2 radians for a drag of pi pixels.
	const float quarter = 3.1415927f;
	OrbitalController orbit;
	Drag(quarter, 0);
	orbit.Update(time(0.2f));
	// Yawed a quarter turn: +Z turns towards +X, so the camera behind the origin moves to -X
	// and still faces it.
	Matrix4 world = OrbitWorld(orbit);
	ExpectNear(world.GetTranslation(), Vector3(-10, 0, 0), 1e-4f);
	ExpectNear(Vector3(0, 0, 10) * world - world.GetTranslation(), Vector3(10, 0, 0), 1e-4f);
	// Then pitched about its own X axis, which is now the world Z axis, and yawed none: the
	// product is Y x rotation x X.
	Drag(0, quarter);
	orbit.Update(time(0.2f));
	const Matrix3 expected =
	    Matrix3::RotationMatrixYAxis(quarter * 2.5f * 0.2f) * Matrix3::RotationMatrixXAxis(quarter * 2.5f * 0.2f);
	world = OrbitWorld(orbit);
	ExpectNear(world.GetTranslation(), expected * Vector3(0, 0, -10), 1e-4f);
	// Without the button the drag does nothing; the wheel still zooms.
	input.mouse.buttons.clear();
	input.mouse.Move(10, 10, 500, 500);
	Wheel(-1);
	orbit.Update(time(0.1f));
	ExpectNear(OrbitWorld(orbit).GetTranslation(), expected * Vector3(0, 0, -30), 1e-3f);
}

} // namespace
