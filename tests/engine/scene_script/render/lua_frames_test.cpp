// The Lua script system's frames in a drawn scene, without task workers and with four: logic
// scripts update and move their node, render scripts clear the frame and see its passes, logic
// scripts see the end of the frame and the mouse, failures stop only the failing script, scripts
// come and go, editor changes arrive, machines reach each other's scripts without waiting for ever
// and collect their garbage every frame.
#include "engine/reflection/type.h"
#include "engine/scene_script/script.h"
#include "tests/engine/input/bound_system.h"
#include "tests/engine/scene_script/render/lua_scene.h"

#include <algorithm>
#include <cstring>

namespace vx::test {
namespace {

using core::LogicScript;
using core::RenderScript;

const uint8_t kRed[4] = {255, 0, 0, 255};
const uint8_t kLitCube[3] = {51, 102, 204};

bool IsRed(const Picture &picture, int x, int y) { return std::memcmp(picture.GetPixelAddress(x, y), kRed, 4) == 0; }
bool IsLitCube(const Picture &picture, int x, int y) {
	const uint8_t *p = picture.GetPixelAddress(x, y);
	for (int c = 0; c < 3; ++c)
		if (std::abs(int(p[c]) - int(kLitCube[c])) > 2)
			return false;
	return true;
}

using LuaFrames = LuaScene;

// A logic script moves the cube a quarter to the right every Update; a render script clears the
// frame to red through the renderer and counts the passes; a logic EndDrawFrame gets the render
// system. The cube leaves the centre once drawn at x = 1 (the frame draws what the last commit
// left, before this frame's updates).
TEST_P(LuaFrames, ScriptsMoveTheirNodeAndDrawTheFrame) {
	Write("test/mover.lua", "frames = 0\nends = 0\n"
	                        "function Update() frames = frames + 1 ; vx.test_move_x(this, 0.25) end\n"
	                        "function EndDrawFrame(rs) ends = (ends or 0) + 1 ; seen = rs end\n");
	Write("test/red.lua", "passes = ''\n"
	                      "function ClearFrame() renderer:Clear(vx.Color(1, 0, 0, 1)) return true end\n"
	                      "function EndRenderPass(pass) passes = passes .. pass .. ',' end\n"
	                      "function BeginDrawFrame() passes = '' end\n");
	LogicScript *mover = Add<LogicScript>(thing.get(), "test/mover.lua");
	RenderScript *red = Add<RenderScript>(eye.get(), "test/red.lua");
	scene->Commit();
	scene->WaitCommit();
	for (int k = 1; k <= 5; ++k) {
		SCOPED_TRACE(k);
		const Picture picture = Frame();
		EXPECT_FLOAT_EQ(thing->GetTransform()->GetWorld().GetTranslation().x, 0.25f * float(k));
		EXPECT_EQ(IntGlobal(mover, "frames"), k);
		// The render step comes first in the frame: it may run before this frame's updates.
		EXPECT_GE(IntGlobal(mover, "ends"), k - 1);
		EXPECT_LE(IntGlobal(mover, "ends"), k);
		const TypeValue passes = Global(red, "passes");
		ASSERT_EQ(passes.GetType(), TypeOf<string>());
		EXPECT_STREQ(passes.Get<string>()->text(), "0,1,2,");
		for (const auto &[x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}})
			EXPECT_TRUE(IsRed(picture, x, y)) << x << ", " << y;
		if (k == 1)
			EXPECT_TRUE(IsLitCube(picture, 32, 32));
		if (k == 5)
			EXPECT_TRUE(IsRed(picture, 32, 32)) << "the cube has left the centre";
	}
	const TypeValue seen = Global(mover, "seen");
	ASSERT_FALSE(seen.IsEmpty());
	EXPECT_EQ(seen.GetData(), static_cast<void *>(renderer.system.get()));
	EXPECT_EQ(errors.Take(), std::vector<std::string>{});
	EXPECT_FLOAT_EQ(env->GetClockDelta(), 0.016f);
}

// The mouse reaches MouseEvent functions also on a machine whose scripts define no EndDrawFrame,
// and only on frames where it changed.
TEST_P(LuaFrames, MouseEventsReachAMachineWithoutEndDrawFrame) {
	BoundSystem bound;
	input::System *previous = input::GetInputSystem();
	input::SetInputSystem(bound.system.get());
	Write("test/mouse.lua", "calls = 0\nfunction MouseEvent(event) calls = calls + 1 end\n");
	LogicScript *mouse = Add<LogicScript>(thing.get(), "test/mouse.lua", false);
	scene->Commit();
	scene->WaitCommit();
	bound.Frame();
	Frame();
	ASSERT_EQ(system->GetComponentVM(mouse), &system->GetLogicContext(1).machine);
	const int before = IntGlobal(mouse, "calls");
	bound.Frame();
	Frame();
	EXPECT_EQ(IntGlobal(mouse, "calls"), before) << "a quiet frame";
	PushMotion(bound.WindowId(), 10, 20);
	bound.Frame();
	Frame();
	EXPECT_EQ(IntGlobal(mouse, "calls"), before + 1);
	bound.Frame();
	Frame();
	EXPECT_EQ(IntGlobal(mouse, "calls"), before + 1) << "quiet again";
	input::SetInputSystem(previous);
}

// A failing callback is reported once, with its machine and its script, and the script gets no
// further callback; the script after it in the same list keeps being called.
TEST_P(LuaFrames, AFailureStopsOnlyTheFailingScript) {
	struct Case {
		const char *name;
		const char *source;
		bool render;
		const char *error_part;
	};
	const Case cases[] = {
	    {"Update raises", "function Update() calls = (calls or 0) + 1 ; assert(false, 'boom') end", false,
	     "On VM script|Logic[0] - [string \"test/failing.lua\"]:1: boom"},
	    {"Update is no function", "calls = 0\nUpdate = 5\nfunction EndDrawFrame() calls = calls + 1 end", false,
	     "On VM script|Logic[0] - attempt to call a number value"},
	    {"Update never ends", "function Update() calls = (calls or 0) + 1 ; while true do end end", false,
	     "forcefully stopped"},
	    {"EndDrawFrame raises", "function EndDrawFrame() calls = (calls or 0) + 1 ; assert(nil, 'late') end", false,
	     "late"},
	    {"OnCollision is no function", "calls = 0\nOnCollision = {}\nfunction Update() calls = calls + 1 end", false,
	     nullptr},
	    {"Setup raises", "function Setup() assert(false, 'early') end\nfunction Update() calls = (calls or 0) + 1 end",
	     false, "early"},
	    {"ClearFrame raises", "function ClearFrame() calls = (calls or 0) + 1 ; return nil + 1 end", true,
	     "On VM script|Render - "},
	    {"EndRenderPass raises", "function EndRenderPass(p) calls = (calls or 0) + 1 ; local x = nil ; x.y = p end",
	     true, "attempt to index local 'x'"},
	};
	Write("test/counter.lua", "count = 0\nfunction Update() count = count + 1 end\n"
	                          "function EndDrawFrame() ends = (ends or 0) + 1 end\n"
	                          "function ClearFrame() cleared = (cleared or 0) + 1 ; return false end\n"
	                          "function EndRenderPass() passes = (passes or 0) + 1 end\n");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Write("test/failing.lua", c.source);
		core::Script *failing = c.render
		                            ? static_cast<core::Script *>(Add<RenderScript>(thing.get(), "test/failing.lua"))
		                            : Add<LogicScript>(thing.get(), "test/failing.lua");
		core::Script *counter = c.render
		                            ? static_cast<core::Script *>(Add<RenderScript>(thing.get(), "test/counter.lua"))
		                            : Add<LogicScript>(thing.get(), "test/counter.lua");
		scene->Commit();
		scene->WaitCommit();
		errors.Take();
		log.Take();
		Frames(3);
		std::vector<std::string> reported;
		std::vector<core::Component *> components;
		{
			std::lock_guard<std::mutex> guard(errors.lock);
			reported = errors.texts;
			components = errors.components;
		}
		errors.Take();
		if (c.error_part) {
			ASSERT_EQ(reported.size(), 1u);
			EXPECT_NE(reported[0].find(c.error_part), std::string::npos) << reported[0];
			EXPECT_EQ(components[0], failing);
			EXPECT_LE(IntGlobal(failing, "calls"), 1) << "never called again";
		} else {
			EXPECT_EQ(reported.size(), 0u);
		}
		EXPECT_EQ(failing->GetScriptState(), core::Ready) << "a failed script stays instantiated";
		if (c.render) {
			EXPECT_EQ(IntGlobal(counter, "cleared"), 3);
			EXPECT_EQ(IntGlobal(counter, "passes"), 9);
		} else {
			EXPECT_EQ(IntGlobal(counter, "count"), 3);
			EXPECT_GE(IntGlobal(counter, "ends"), 2) << "the first frame's render step may come before the updates";
		}
		thing->RemoveComponent(failing);
		thing->RemoveComponent(counter);
		Frame();
	}
}

// Two render scripts whose PostProcess answer true get (target, A, B), then (target, B, A), and
// the hook answers true; ClearFrame answering a number counts as false.
TEST_P(LuaFrames, PostProcessSwapsTheTexturesAndOnlyTrueClears) {
	Write("test/post.lua", "function PostProcess(target, source, destination)\n"
	                       "  got_target, got_source, got_destination = target, source, destination\n"
	                       "  return answer\n"
	                       "end\n"
	                       "answer = true\n"
	                       "function ClearFrame() return cleared end\n"
	                       "cleared = 1\n");
	RenderScript *first = Add<RenderScript>(eye.get(), "test/post.lua");
	RenderScript *second = Add<RenderScript>(eye.get(), "test/post.lua");
	scene->Commit();
	scene->WaitCommit();
	Frame();
	gpu::Texture *a = target->color.get(), *b = target->depth.get();
	bool post = false, clear = true;
	OnRenderer([&] {
		post = system->OnPostProcess(*renderer.system, render::PrimitiveLists(), target->target.get(), a, b);
		clear = system->OnClearFrame(*renderer.system);
	});
	EXPECT_TRUE(post);
	EXPECT_FALSE(clear) << "a number is no true";
	EXPECT_EQ(Global(first, "got_target").GetData(), static_cast<void *>(target->target.get()));
	EXPECT_EQ(Global(first, "got_source").GetData(), static_cast<void *>(a));
	EXPECT_EQ(Global(first, "got_destination").GetData(), static_cast<void *>(b));
	EXPECT_EQ(Global(second, "got_source").GetData(), static_cast<void *>(b));
	EXPECT_EQ(Global(second, "got_destination").GetData(), static_cast<void *>(a));

	// The last script's answer counts; false keeps the roles for the next one.
	system->GetRenderContext().machine.Lock();
	{
		const script::Object env_table = second->GetEnv();
		system->GetRenderContext().machine.SetValue("answer", Value(false), &env_table);
		system->GetRenderContext().machine.SetValue("cleared", Value(true), &env_table);
	}
	system->GetRenderContext().machine.Unlock();
	OnRenderer([&] {
		post = system->OnPostProcess(*renderer.system, render::PrimitiveLists(), target->target.get(), a, b);
		clear = system->OnClearFrame(*renderer.system);
	});
	EXPECT_FALSE(post);
	EXPECT_TRUE(clear);
	EXPECT_EQ(Global(second, "got_source").GetData(), static_cast<void *>(b));
	EXPECT_EQ(errors.Take(), std::vector<std::string>{});
}

// SetPath deletes the running script (its Delete runs) and instantiates the new file at the next
// frame; a script removed with its node gets Delete; editor changes arrive before Update.
TEST_P(LuaFrames, ScriptsComeAndGoAndHearOfEditorChanges) {
	Write("test/a.lua", "function Setup() vx.test_note('setup a') end\n"
	                    "function Delete() vx.test_note('delete a') end\n"
	                    "function Update() vx.test_note('update a') end\n"
	                    "function OnEditorSetParameter(name) vx.test_note('editor ' .. name) end\n");
	Write("test/b.lua", "function Setup() vx.test_note('setup b') end\n"
	                    "function Delete() vx.test_note('delete b') end\n");
	Write("test/r.lua", "function Setup() vx.test_note('setup r') end\n"
	                    "function Delete() vx.test_note('delete r') end\n");
	LogicScript *script = Add<LogicScript>(thing.get(), "test/a.lua");
	Add<RenderScript>(thing.get(), "test/r.lua");
	scene->Commit();
	scene->WaitCommit();
	Frame();
	// The render step and the logic updates of one frame come in either order.
	EXPECT_EQ(SortedNotes(), (std::vector<std::string>{"setup a", "setup r", "update a"}));
	system->NotifyEditorSetParameter(script, "speed");
	Frame();
	EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"update a"})) << "queued at this frame's commit";
	Frame();
	EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"editor speed", "update a"}));
	// The new path re-attaches the script at a commit, then the next update deletes and
	// instantiates it.
	script->SetPath("test/b.lua");
	std::vector<std::string> seen;
	for (int i = 0; i < 4 && std::find(seen.begin(), seen.end(), "setup b") == seen.end(); ++i) {
		Frame();
		for (const std::string &note : TakeNotes())
			seen.push_back(note);
	}
	while (!seen.empty() && seen.front() == "update a")
		seen.erase(seen.begin());
	EXPECT_EQ(seen, (std::vector<std::string>{"delete a", "setup b"}));
	scene->RemoveNode(thing.get());
	Frames(3);
	EXPECT_EQ(SortedNotes(), (std::vector<std::string>{"delete b", "delete r"}));
	EXPECT_EQ(errors.Take(), std::vector<std::string>{});
}

// Scripts of two machines reading each other's globals with BlockingGet in Update finish every
// frame; a script waiting for a future that is not ready fails instead of blocking its machine.
TEST_P(LuaFrames, MachinesNeverWaitForEachOther) {
	Write("test/zero.lua", "value = 10\nfunction Update() got = vx.test_blocking_get(0, 'value') or got end\n");
	Write("test/one.lua", "value = 11\nfunction Update() got = vx.test_blocking_get(1, 'value') or got end\n");
	Write("test/waits.lua", "function Update() tries = (tries or 0) + 1 ; vx.test_unready_future():get() end\n");
	Write("test/waits_too.lua", "function Update() tries = (tries or 0) + 1 ; vx.test_unready_future():wait() end\n");
	// The first script off the master machine goes to machine 1.
	LogicScript *one = Add<LogicScript>(eye.get(), "test/one.lua", false);
	LogicScript *zero = Add<LogicScript>(thing.get(), "test/zero.lua");
	LogicScript *waits = Add<LogicScript>(eye.get(), "test/waits.lua");
	LogicScript *waits_too = Add<LogicScript>(eye.get(), "test/waits_too.lua");
	scene->Commit();
	scene->WaitCommit();
	Frames(20);
	ASSERT_EQ(system->GetComponentVM(one), &system->GetLogicContext(1).machine);
	// Without workers the machines update one after the other and always read; with workers a read
	// of a machine busy at that moment answers nothing.
	if (GetParam() == 0) {
		EXPECT_EQ(IntGlobal(zero, "got"), 11);
		EXPECT_EQ(IntGlobal(one, "got"), 10);
	}
	EXPECT_EQ(IntGlobal(waits, "tries"), 1);
	EXPECT_EQ(IntGlobal(waits_too, "tries"), 1);
	const std::vector<std::string> reported = errors.Take();
	ASSERT_EQ(reported.size(), 2u);
	EXPECT_NE(reported[0].find("Error in get, a scene script cannot wait for a future that is not ready"),
	          std::string::npos)
	    << reported[0];
	EXPECT_NE(reported[1].find("Error in wait, a scene script cannot wait"), std::string::npos) << reported[1];
}

// One frame runs one collection task per logic machine and one for the render machine.
TEST_P(LuaFrames, EachMachineCollectsOncePerFrame) {
	Write("test/garbage.lua", "function Update() for i = 1, 1000 do local t = {i} end end\n");
	Add<LogicScript>(thing.get(), "test/garbage.lua");
	scene->Commit();
	scene->WaitCommit();
	auto counts = [&] {
		if (tasks)
			tasks->WaitAllTasks();
		std::vector<uint32_t> runs;
		for (uint32_t i = 0; i < kLogicMachines; ++i)
			runs.push_back(system->GetLogicContext(i).collections.load());
		runs.push_back(system->GetRenderContext().collections.load());
		return runs;
	};
	const std::vector<uint32_t> before = counts();
	Frames(3);
	const std::vector<uint32_t> after = counts();
	for (size_t i = 0; i < after.size(); ++i)
		EXPECT_EQ(after[i], before[i] + 3) << i;
	lua_State *L = system->GetLogicContext(0).machine.GetState();
	system->GetLogicContext(0).machine.Lock();
	EXPECT_EQ(lua_gc(L, LUA_GCSETPAUSE, script::LuaSystem::kCollectorPause), script::LuaSystem::kCollectorPause)
	    << "the collector is left paused, not stopped";
	system->GetLogicContext(0).machine.Unlock();
}

INSTANTIATE_TEST_SUITE_P(Workers, LuaFrames, ::testing::Values(0, 4));

} // namespace
} // namespace vx::test
