// The script system interface: its identity and constants, its signals and engine environment,
// the mouse event the scene hands it every frame, and the reflected types of scene scripting.
#include "engine/scene_script/script_system.h"
#include "engine/scene_script/script_types.h"

#include "engine/input/input_system.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_field.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_types.h"
#include "engine/scene_script/script.h"
#include "tests/engine/reflection/document_forms.h"
#include "tests/engine/reflection/memory_scope_names.h"
#include "tests/engine/scene/scene_doubles.h"
#include "tests/engine/scene_script/script_values.h"
#include "tests/engine/scene_script/test_script_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace vx::core {
namespace {

using input::Device;
using vx::test::TestScriptSystem;

TEST(ScriptSystem, IdentityContextAndEnvironment) {
	// An environment may be made without any front; its getters then answer null, and the clock
	// delta starts at zero.
	shared_ptr<ScriptEngineEnv> env(new ScriptEngineEnv(nullptr, nullptr, nullptr));
	EXPECT_EQ(env->GetRenderSystemAsync(), nullptr);
	EXPECT_EQ(env->GetRendererAsync(), nullptr);
	EXPECT_EQ(env->GetMixerAsync(), nullptr);
	EXPECT_EQ(env->GetClockDelta(), 0.f);
	env->SetClockDelta(0.25f);
	EXPECT_EQ(env->GetClockDelta(), 0.25f);
	{
		// The inner scope ends the life of the system, so that the last check can see the count
		// fall from 2 back to 1.
		shared_ptr<TestScriptSystem> system(new TestScriptSystem(env.get()));
		EXPECT_EQ(env->get_refcount(), 2) << "the system holds the environment";
		EXPECT_EQ(system->GetEngineEnv(), env.get());
		EXPECT_STREQ(system->GetAspect().text(), "Script");
		// The reflected type is that of the interface, so code that looks a system up by type need
		// not know the implementation; the implementation name tells them apart.
		EXPECT_STREQ(system->GetType()->GetName(), "vx::core::ScriptSystem") << "every implementation keeps it";
		EXPECT_STREQ(system->GetImplementationName().text(), "Test");
		EXPECT_EQ(system->GetExecutionContext(), ScriptContextStandalone);
		// The context is a set of bits: standalone is 1, editor is 2, and all is -1, which reads
		// as 0xFFFFFFFF once unsigned. The third row passes a plain -1 to show that it equals the
		// named constant.
		const struct {
			ScriptExecutionContext set;
			uint32_t bits;
		} contexts[] = {{ScriptContextEditor, 2},
		                {ScriptContextAll, 0xFFFFFFFFu},
		                {ScriptExecutionContext(-1), 0xFFFFFFFFu},
		                {ScriptContextStandalone, 1}};
		for (const auto &c : contexts) {
			system->SetExecutionContext(c.set);
			EXPECT_EQ(uint32_t(system->GetExecutionContext()), c.bits);
		}
		EXPECT_EQ(int32_t(ScriptContextAll), -1);
		shared_ptr<TestScriptSystem> without(new TestScriptSystem);
		EXPECT_EQ(without->GetEngineEnv(), nullptr);
	}
	EXPECT_EQ(env->get_refcount(), 1) << "released with the system";
}

TEST(ScriptSystem, SignalsCarryErrorsAndTheLogicDelegates) {
	shared_ptr<TestScriptSystem> system(new TestScriptSystem);
	shared_ptr<LogicScript> script(new LogicScript("s.lua"));
	// Keeps what both signals deliver: the error records themselves, but from the logic signal
	// just the machine's name and the number of update delegates.
	struct Listener {
		std::vector<ScriptError> errors;
		std::vector<std::string> machines;
		uint32_t updates = 0;
		void OnError(ScriptError error) { errors.push_back(error); }
		void OnLogic(script::VM &vm, const ScriptSystem::LogicDlgts &delegates) {
			machines.push_back(vm.GetName());
			updates += delegates.update.size();
		}
	} listener;
	system->GetScriptErrorSignal().Connect(&listener, &Listener::OnError);
	system->GetLogicSignal().Connect(&listener, &Listener::OnLogic);
	system->GetScriptErrorSignal().Emit(ScriptError(script.get(), "On VM script|Test - boom"));
	ScriptSystem::LogicDlgts delegates;
	// One entry pairs a raw script pointer with an empty environment, which is enough to be
	// counted by the listener.
	delegates.update.push_back({script.get(), script::Object()});
	system->GetLogicSignal().Emit(system->vm, delegates);
	ASSERT_EQ(listener.errors.size(), 1u);
	EXPECT_EQ(listener.errors[0].GetComponent().get(), script.get());
	EXPECT_EQ(listener.machines, std::vector<std::string>{"script|Test"});
	EXPECT_EQ(listener.updates, 1u);
	// The one reference is the test's own, although the delegate list and the stored error record
	// are both still alive here and point at the script.
	EXPECT_EQ(script->get_refcount(), 1) << "delegates hold no reference";
}

// A mouse whose current and previous readings the test sets.
class FakeMouse : public Device {
public:
	// Everything defaults to released and zero, so a row of the case table names just the fields
	// that matter to it.
	struct Reading {
		bool left = false, right = false, middle = false;
		float x = 0, y = 0, wheel = 0;
	};
	Type GetType() const override { return TypeMouse; }
	const char *GetName() const override { return "mouse"; }
	void Update(Window::Handle) override {}
	// Makes the current reading the previous one, as between two frames. Without it a press would
	// look new again in the next frame.
	void SyncLastState() override { last = now; }
	bool IsButtonDown(ButtonCode button) const override { return Button(now, button); }
	bool WasButtonDown(ButtonCode button) const override { return Button(last, button); }
	float GetValue(InputCode code) const override { return Axis(now, code); }
	float GetLastValue(InputCode code) const override { return Axis(last, code); }

	Reading now, last;

private:
	// A button outside the first three reads as up, whatever the reading holds.
	static bool Button(const Reading &r, ButtonCode button) {
		return button == Button0 ? r.left : button == Button1 ? r.right : button == Button2 ? r.middle : false;
	}
	static float Axis(const Reading &r, InputCode code) {
		// Any other axis answers 42, a value that no case uses, so asking for the wrong axis shows
		// up in the x, y or wheel checks. The wheel is read through InputRotY.
		return code == InputAxisX ? r.x : code == InputAxisY ? r.y : code == InputRotY ? r.wheel : 42.f;
	}
};

class FakeInput : public input::System {
public:
	void Update() override {}
	void SetWindow(Window::Handle) override {}
	Window::Handle GetWindow() const override { return nullptr; }
	void GetDevices(vector<input::DeviceDesc> &) const override {}
	// The id must match "mouse" exactly. Clearing has_mouse makes the same id answer null, which
	// stands for a machine with no mouse.
	Device *GetDevice(const char *id) override { return has_mouse && std::strcmp(id, "mouse") == 0 ? &mouse : nullptr; }

	FakeMouse mouse;
	bool has_mouse = true;
};

TEST(MouseEvent, ReadFromTheDevicesTwoLastStates) {
	using R = FakeMouse::Reading;
	struct Case {
		// The previous reading comes first in each row, then the current one.
		const char *name;
		R last, now;
		uint8_t type, buttons, last_buttons;
	};
	// A difference in x, y or wheel sets the move bit, and a difference in the buttons, press or
	// release, sets the click bit. Buttons are bits: left 1, right 2, middle 4, so right and
	// middle give 6 against 2 before. In the last row the buttons go from 1 to 0 and x from 0 to
	// 1, which sets both bits; a button merely held sets neither.
	const Case cases[] = {
	    {"quiet", {}, {}, MouseEventNone, 0, 0},
	    {"moved in x", {}, {.x = 5}, MouseEventMove, 0, 0},
	    {"moved in y", {.y = 3}, {.y = 4}, MouseEventMove, 0, 0},
	    {"wheel", {}, {.wheel = -1}, MouseEventMove, 0, 0},
	    {"left pressed", {}, {.left = true}, MouseEventClick, 1, 0},
	    {"right and middle", {.right = true}, {.right = true, .middle = true}, MouseEventClick, 6, 2},
	    {"held", {.left = true}, {.left = true}, MouseEventNone, 1, 1},
	    {"released while moving", {.left = true}, {.x = 1}, MouseEventMove | MouseEventClick, 0, 1},
	};
	for (const Case &c : cases) {
		FakeMouse mouse;
		mouse.last = c.last;
		mouse.now = c.now;
		const MouseEvent event = ReadMouseEvent(mouse);
		EXPECT_EQ(event.type, c.type) << c.name;
		EXPECT_EQ(event.state.buttons, c.buttons) << c.name;
		EXPECT_EQ(event.last_state.buttons, c.last_buttons) << c.name;
		EXPECT_EQ(event.state.x, c.now.x) << c.name;
		EXPECT_EQ(event.state.y, c.now.y) << c.name;
		EXPECT_EQ(event.state.wheel, c.now.wheel) << c.name;
		EXPECT_EQ(event.last_state.x, c.last.x) << c.name;
		EXPECT_EQ(event.last_state.y, c.last.y) << c.name;
		EXPECT_EQ(event.last_state.wheel, c.last.wheel) << c.name;
	}
	// A default event must be all zero, which is the same as a quiet frame with nothing pressed.
	const MouseEvent zero;
	EXPECT_EQ(zero.type, 0);
	EXPECT_EQ(zero.state.buttons, 0);
	EXPECT_EQ(zero.last_state.wheel, 0.f);
}

TEST(MouseEvent, TheSceneHandsOneToItsScriptSystemEveryFrame) {
	FakeInput input;
	// The input system is global and the fake is a local, so the one found here is put back before
	// the test returns.
	input::System *previous = input::GetInputSystem();
	input::SetInputSystem(&input);
	shared_ptr<TestScriptSystem> system(new TestScriptSystem);
	shared_ptr<Scene> scene(new Scene);
	scene->AddSystem(system.get());

	// The previous reading is still all zero, so the first frame sees both a press and a movement
	// from 0, 0 to 10, 20.
	input.mouse.now = {.left = true, .x = 10, .y = 20};
	scene->UpdateAndCommitWaitAll();
	// Now both readings agree, so the second frame reports no change even though the left button
	// is still down.
	input.mouse.SyncLastState();
	scene->UpdateAndCommitWaitAll();
	// Taken after both frames, so the order of the events is the order of the frames.
	std::vector<MouseEvent> events = system->TakeMouseEvents();
	ASSERT_EQ(events.size(), 2u);
	EXPECT_EQ(events[0].type, MouseEventMove | MouseEventClick);
	EXPECT_EQ(events[0].state.buttons, MouseEventLeftButton);
	EXPECT_EQ(events[0].state.x, 10.f);
	EXPECT_EQ(events[0].state.y, 20.f);
	EXPECT_EQ(events[1].type, MouseEventNone) << "a quiet frame is handed over too";

	// No "mouse" device, or no input system: no event, and the frame goes on.
	input.has_mouse = false;
	// The system is there but the device lookup answers null; the next frame then runs with no
	// input system at all. Neither adds an event.
	scene->UpdateAndCommitWaitAll();
	input::SetInputSystem(nullptr);
	scene->UpdateAndCommitWaitAll();
	EXPECT_EQ(system->TakeMouseEvents().size(), 0u);
	// The input system and its mouse are both back, so the missing script system is all that sets
	// this scene apart.
	input::SetInputSystem(&input);
	input.has_mouse = true;
	// A scene without a script system reads nothing.
	shared_ptr<Scene> plain(new Scene);
	plain->UpdateAndCommitWaitAll();
	EXPECT_EQ(GetScriptSystem(*plain), nullptr);
	scene->Dispose();
	input::SetInputSystem(previous);
}

class ScriptTypes : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		// The registry is shared by the whole process, and a repeated run calls this function
		// again; the flag keeps the types from being registered twice. Scene types go in before
		// script types, whose bases Component and SceneSystem are among them.
		static std::once_flag once;
		std::call_once(once, [] {
			vx::test::PrepareScriptTests();
			RegisterMathTypes(GetTypeRegistry());
			RegisterSceneTypes(GetTypeRegistry());
			RegisterSceneScriptTypes(GetTypeRegistry());
		});
	}
	static const Type *Named(const char *name) { return GetTypeRegistry().FindType(name); }
};

TEST_F(ScriptTypes, FieldsBasesAndFactories) {
	struct Field {
		const char *type;
		const char *key;
		const char *value_type;
		const char *hint;
		bool has_default;
	};
	const Field fields[] = {
	    {"vx::core::Script", "Path", "vx::string", "file", true},
	    {"vx::core::Script", "Parameters", "vx::core::ScriptParamList", nullptr, false},
	    {"vx::core::LogicScript", "RunOnMasterVM", "bool", nullptr, true},
	};
	for (const Field &f : fields) {
		const TypeField *field = Named(f.type)->GetField(f.key);
		ASSERT_NE(field, nullptr) << f.key;
		EXPECT_STREQ(field->GetType()->GetName(), f.value_type) << f.key;
		EXPECT_EQ(field->HasDefault(), f.has_default) << f.key;
		// A comparator comes with a default, and neither without the other: leaving a field out
		// when it is written needs both the default value and a way to compare with it.
		EXPECT_EQ(field->GetComparator() != nullptr, f.has_default) << f.key;
		// A null hint is compared as the word "none" on both sides, so an absent hint and an
		// expected null meet as equal text.
		EXPECT_STREQ(field->GetHint() ? field->GetHint() : "none", f.hint ? f.hint : "none") << f.key;
	}
	EXPECT_EQ(Named("vx::core::RenderScript")->GetFieldCount(), 0u);

	struct Base {
		const char *type;
		const char *base;
		bool factory;
	};
	// The types with a base are shared or abstract objects and have no factory here. The two
	// without a base are plain values, and a factory lets a type value create and copy them.
	const Base bases[] = {
	    {"vx::core::Script", "vx::core::Component", false},
	    {"vx::core::LogicScript", "vx::core::Script", false},
	    {"vx::core::RenderScript", "vx::core::Script", false},
	    {"vx::core::ScriptEngineEnv", "vx::shared_object", false},
	    {"vx::core::ScriptSystem", "vx::core::SceneSystem", false},
	    {"vx::core::ScriptParamList", nullptr, true},
	    {"vx::core::MouseEvent", nullptr, true},
	};
	for (const Base &b : bases) {
		const Type *type = Named(b.type);
		ASSERT_NE(type, nullptr) << b.type;
		// Asserted before the name check, so that base 0 is read only where it exists.
		ASSERT_EQ(type->GetBaseTypeCount(), b.base ? 1u : 0u) << b.type;
		if (b.base) {
			EXPECT_STREQ(type->GetBaseType(0)->GetName(), b.base) << b.type;
		}
		EXPECT_EQ(type->GetFactory() != nullptr, b.factory) << b.type;
	}
	// The event is registered by size with no fields, so a change to its members has to be matched
	// here.
	EXPECT_EQ(Named("vx::core::MouseEvent")->GetSize(), 36u);
	EXPECT_EQ(Named("vx::core::MouseEvent")->GetFieldCount(), 0u);

	// A mouse event travels as a type value, copied whole.
	MouseEvent event;
	event.type = MouseEventClick;
	event.state.x = 7;
	const TypeValue value(Named("vx::core::MouseEvent"), &event);
	EXPECT_EQ(value.Get<MouseEvent>()->state.x, 7.f);
	// With no source to copy from, the type value makes a new event, whose members are zero.
	EXPECT_EQ(TypeValue(Named("vx::core::MouseEvent"), nullptr).Get<MouseEvent>()->type, 0) << "new is zero";

	// A list value holds its own references.
	shared_ptr<ScriptParam> parameter(new ScriptParam("speed", "float"));
	ScriptParamList list;
	list.push_back(parameter.get());
	{
		const TypeValue copy(Named("vx::core::ScriptParamList"), &list);
		// Three references: the test's pointer, the list and the copy inside the type value. The
		// last one goes with the inner scope, which leaves two.
		EXPECT_EQ(parameter->get_refcount(), 3);
	}
	EXPECT_EQ(parameter->get_refcount(), 2);

	// A script of each kind casts to its bases at its own address.
	shared_ptr<LogicScript> script(new LogicScript);
	// Starts from the Component pointer, so equal addresses show that the cast to that base needs
	// no offset.
	void *object = static_cast<Component *>(script.get());
	EXPECT_EQ(script->GetConcreteType()->Cast(object, Named("vx::core::Component")), object);
	EXPECT_TRUE(script->GetConcreteType()->Inherits(Named("vx::core::Script")));
}

TEST_F(ScriptTypes, ScriptsRoundTripWithDefaultsLeftOut) {
	// Path and flag both differ from what a new script has, so both must be written; a value left
	// out would show as the default after reading.
	LogicScript moved("scripts/mover.lua");
	moved.SetRunOnMasterVM(false);
	RenderScript drawn("scripts/draw.lua");
	for (vx::test::DocumentForm form : vx::test::kAllForms) {
		vx::test::DocumentRoundTrip logic(form);
		ASSERT_TRUE(Serialize(logic.Writer(), &moved, Named("vx::core::LogicScript"), nullptr, nullptr)) << form;
		LogicScript read_logic;
		ASSERT_NE(logic.Reload(), nullptr) << form;
		// Read into a new script whose flag starts as true, so the false found below can come only
		// from the document.
		EXPECT_TRUE(Deserialize(*logic.Reload(), &read_logic, Named("vx::core::LogicScript"), nullptr, nullptr));
		EXPECT_STREQ(read_logic.GetPath().text(), "scripts/mover.lua") << form;
		EXPECT_FALSE(read_logic.GetRunOnMasterVM()) << form;

		vx::test::DocumentRoundTrip render(form);
		ASSERT_TRUE(Serialize(render.Writer(), &drawn, Named("vx::core::RenderScript"), nullptr, nullptr)) << form;
		RenderScript read_render;
		ASSERT_NE(render.Reload(), nullptr) << form;
		EXPECT_TRUE(Deserialize(*render.Reload(), &read_render, Named("vx::core::RenderScript"), nullptr, nullptr));
		EXPECT_STREQ(read_render.GetPath().text(), "scripts/draw.lua") << form;
	}
	// A new script writes neither its empty path nor its set master flag.
	vx::test::MemoryDocumentWriter fresh;
	LogicScript plain;
	ASSERT_TRUE(Serialize(fresh, &plain, Named("vx::core::LogicScript"), nullptr, nullptr));
	const vx::test::MemoryScope &root = fresh.root;
	EXPECT_EQ(vx::test::ValueNames(root), std::vector<std::string>{});
	// The scope of the base type is written even when it holds no values, so a reader finds the
	// same nesting either way.
	ASSERT_EQ(vx::test::ScopeNames(root), std::vector<std::string>{"vx::core::Script"});
	EXPECT_EQ(vx::test::ValueNames(*root.children[0]), std::vector<std::string>{});
}

} // namespace
} // namespace vx::core
