// The mouse of a real input system, fed through SDL's event queue, reaches the script system as
// the scene's mouse event of every frame.
#include "engine/scene/scene.h"
#include "tests/engine/input/bound_system.h"
#include "tests/engine/scene_script/test_script_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vx::core {
namespace {

TEST(SceneMouseEvent, PushedInputReachesTheScriptSystemEveryFrame) {
	vx::test::BoundSystem bound;
	// The input system is a global setting, so the one in place is kept here and put back at the
	// end, before bound is destroyed.
	input::System *previous = input::GetInputSystem();
	input::SetInputSystem(bound.system.get());
	shared_ptr<vx::test::TestScriptSystem> system(new vx::test::TestScriptSystem);
	shared_ptr<Scene> scene(new Scene);
	scene->AddSystem(system.get());
	const uint32_t window = bound.WindowId();

	// One frame's input and the mouse event expected from it. The steps share one input state, so
	// their order matters: position and held buttons carry over to the next row, while type and
	// wheel describe just that frame.
	struct Step {
		const char *name;
		std::function<void()> push;
		uint8_t type, buttons;
		float x, y, wheel;
	};
	// The window is 48 high: y counts up from its bottom edge.
	const Step steps[] = {
	    {"quiet", [] {}, MouseEventNone, 0, 0, 48, 0},
	    {"moved", [&] { vx::test::PushMotion(window, 10, 20); }, MouseEventMove, 0, 10, 28, 0},
	    {"left pressed", [] { vx::test::PushButton(SDL_BUTTON_LEFT, true); }, MouseEventClick, 1, 10, 28, 0},
	    {"held", [] {}, MouseEventNone, 1, 10, 28, 0},
	    {"released", [] { vx::test::PushButton(SDL_BUTTON_LEFT, false); }, MouseEventClick, 0, 10, 28, 0},
	    {"pressed while moving",
	     [&] {
		     // Both events fall in one frame, so their type bits are combined; y becomes 48 - 5 =
		     // 43.
		     vx::test::PushMotion(window, 30, 5);
		     vx::test::PushButton(SDL_BUTTON_LEFT, true);
	     },
	     MouseEventMove | MouseEventClick, 1, 30, 43, 0},
	    {"right and middle too",
	     [] {
		     // Left is still down from the step before, so the mask goes from 1 to 7.
		     vx::test::PushButton(SDL_BUTTON_RIGHT, true);
		     vx::test::PushButton(SDL_BUTTON_MIDDLE, true);
	     },
	     MouseEventClick, 7, 30, 43, 0},
	    {"wheel",
	     [] {
		     // A wheel turn is expected as a move, with position and buttons unchanged.
		     SDL_Event event{};
		     event.type = SDL_MOUSEWHEEL;
		     event.wheel.preciseY = 2;
		     event.wheel.y = 2;
		     vx::test::Push(event);
	     },
	     MouseEventMove, 7, 30, 43, 2},
	};
	for (const Step &step : steps) {
		// Input has to be queued before the input system's frame, and that has to run before the
		// scene update that reports it.
		step.push();
		bound.Frame();
		scene->UpdateAndCommitWaitAll();
		const std::vector<MouseEvent> events = system->TakeMouseEvents();
		// A quiet frame also gives exactly one event; stopping here otherwise keeps events[0]
		// valid.
		ASSERT_EQ(events.size(), 1u) << step.name;
		const MouseEvent &event = events[0];
		EXPECT_EQ(event.type, step.type) << step.name;
		EXPECT_EQ(event.state.buttons, step.buttons) << step.name;
		EXPECT_EQ(event.state.x, step.x) << step.name;
		EXPECT_EQ(event.state.y, step.y) << step.name;
		EXPECT_EQ(event.state.wheel, step.wheel) << step.name;
	}
	scene->Dispose();
	input::SetInputSystem(previous);
}

} // namespace
} // namespace vx::core
