// Futures completed by the engine and signals with engine listeners, as scripts see them: what get
// gives for each value kind, and what listeners receive from Emit.
#include "binding/foundation/future_types.h"
#include "binding/foundation/signal_types.h"
#include "binding/math/math_future_types.h"
#include "binding/mixer/mixer_types.h"
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/userdata_box.h"
#include "binding/scene/scene_types.h"
#include "binding/vx_module.h"
#include "engine/foundation/log.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/script/lua_vm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace vb = vx::binding;

// Gives each test its own Lua VM with the engine module bound in it, and helpers that place C++
// futures and signals in script globals. gtest makes a new fixture object per test, so globals set
// by one script do not reach the next test.
class ScriptSideTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		vx::SetLogSystem(new vx::log_system);
		vx::RegisterBasicTypes(vx::GetTypeRegistry());
		vx::RegisterMathTypes(vx::GetTypeRegistry());
	}
	void SetUp() override {
		ASSERT_TRUE(vm.Open());
		ASSERT_TRUE(vx::script::BindEngineModule(vm.GetState()));
	}
	void TearDown() override { vm.Close(); }

	// A failed assertion returns from this helper only, not from the calling test, so the checks
	// after a Run still execute.
	void Run(const std::string &code) { ASSERT_TRUE(vm.Execute(code.c_str(), "test")) << vm.GetLastError(); }

	// A future holding the value, ready, as the global of that name (owned by its box).
	template <class T> void SetReady(const char *name, const T &value) {
		// The value is set before the future is taken, so the script finds it ready at once. The
		// promise dies with this call while the future lives on in the global.
		vx::promise<T> promise;
		promise.set_value(value);
		SetGlobal(name, new vx::future<T>(promise.get_future()), 1);
	}
	// With own = 1 the box destroys the object when it is collected; with own = 0 the object stays
	// with the C++ side.
	template <class T> void SetGlobal(const char *name, T *object, int own) {
		lua_State *L = vm.GetState();
		vb::PushPointer(L, object, vb::TypeOf<T>(), own);
		lua_setglobal(L, name);
	}

	vx::script::LuaVM vm{"script|Test"};
};

TEST_F(ScriptSideTest, ReadyFuturesGiveTheirValueInTheFormOfTheirKind) {
	SetReady<bool>("b", true);
	SetReady<float>("f", 0.5f);
	SetReady<int>("i", -3);
	SetReady<unsigned int>("u", 4294967295u);
	// This is 2^63, the sign bit of a 64-bit integer; pushed through a signed type it would arrive
	// negative and fail the script's check.
	SetReady<size_t>("s", size_t(1) << 63);
	SetReady<vx::time>("t", vx::time(2, 500000000));
	SetReady<vx::Vector3>("v", vx::Vector3(1, 2, 3));
	SetReady<vx::Vector2>("v2", vx::Vector2(4, 5));
	SetReady<vx::Matrix4>("m", vx::Matrix4());
	SetReady<vx::audio::MixerPlayState>("p", vx::audio::MixerPaused);
	SetReady<vx::render::RenderSystem::RenderTechnique>("r", vx::render::RenderSystem::TechniqueDeferred);
	SetReady<vx::audio::MixerChannelState>("c", vx::audio::MixerChannelState{});
	// SetReady needs a value to store, which void lacks, so this future is built by hand. Its get
	// returns no results, not even nil.
	vx::promise<void> done;
	done.set_value();
	SetGlobal("void", new vx::future<void>(done.get_future()), 1);
	Run(R"(
		assert(b:valid() and b:is_ready() and b:get() == true)
		assert(b:wait_for(0) == vx.future_ready)
		assert(f:get() == 0.5 and i:get() == -3 and u:get() == 4294967295)
		assert(s:get() >= 2 ^ 63, "sizes stay unsigned")
		assert(t:get():to_sec() == 2.5)
		local v = v:get()
		assert(swig_type(v) == "vx::Vector3 *" and v.x == 1 and v.y == 2 and v.z == 3)
		assert(v2:get().y == 5)
		local m1, m2 = m:get(), m:get()
		assert(m1 ~= nil and rawequal(m1, m2) == false and m1 == m2, "two owned copies")
		assert(p:get() == 2 and r:get() == 1)
		assert(swig_type(c:get()) == "vx::audio::MixerChannelState *")
		assert(select("#", void:get()) == 0)
		void:wait()
	)");
}

TEST_F(ScriptSideTest, ANodeFromAFutureKeepsTheNodeAlive) {
	vx::core::Node *node = new vx::core::Node;
	// The test's own reference keeps the node alive through the collections, so its count can
	// still be read; the remove_ref at the end gives it back.
	node->add_ref();
	SetReady<vx::core::Node *>("with_node", node);
	SetReady<vx::core::Node *>("without_node", nullptr);
	Run(R"(
		assert(without_node:get() == nil)
		held = with_node:get()
		assert(swig_type(held) == "vx::core::Node *")
		with_node = nil
		collectgarbage()
		collectgarbage()
	)");
	EXPECT_EQ(node->get_refcount(), 2) << "the script's node holds one reference";
	Run("held = nil collectgarbage() collectgarbage()");
	EXPECT_EQ(node->get_refcount(), 1);
	node->remove_ref();
}

std::vector<std::string> texts;
std::vector<int> numbers;
std::vector<vx::Vector4> vectors;
void OnText(vx::string text) { texts.emplace_back(vx::text_or_empty(text.c_str())); }
void OnTexts(vx::string a, vx::string b) {
	texts.emplace_back(std::string(vx::text_or_empty(a.c_str())) + "|" + vx::text_or_empty(b.c_str()));
}
void OnNumber(int number) { numbers.push_back(number); }
void OnVector4(vx::Vector4 &v) { vectors.push_back(v); }
void OnVector3(vx::Vector3 &v) { v.x = 100; }

TEST_F(ScriptSideTest, ListenersReceiveWhatScriptsEmit) {
	texts.clear();
	numbers.clear();
	vectors.clear();
	vx::Signal1<vx::string> text_signal;
	vx::Signal2<vx::string, vx::string> texts_signal;
	vx::Signal1<int> number_signal;
	vx::Signal1<vx::Vector4 &> vector4_signal;
	vx::Signal1<vx::Vector3 &> vector3_signal;
	text_signal.Connect(OnText);
	texts_signal.Connect(OnTexts);
	number_signal.Connect(OnNumber);
	// Connected twice: the signal keeps both entries, so the listener count is 2 and each Emit
	// records its number twice.
	number_signal.Connect(OnNumber);
	vector4_signal.Connect(OnVector4);
	vector3_signal.Connect(OnVector3);
	// The signals are locals that end before TearDown closes the VM, so their boxes must not own
	// them.
	SetGlobal("text", &text_signal, 0);
	SetGlobal("texts", &texts_signal, 0);
	SetGlobal("number", &number_signal, 0);
	SetGlobal("vector4", &vector4_signal, 0);
	SetGlobal("vector3", &vector3_signal, 0);
	Run(R"(
		text:Emit(12) text:Emit({}) text:Emit("a\0b")
		texts:Emit("x", nil)
		assert(number:GetListenerCount() == 2)
		number:Emit(2.9) number:Emit(-2.9)
		vector4:Emit({1, 2, 3})
		local v = vx.Vector3(1, 2, 3)
		vector3:Emit(v)
		assert(v.x == 1, "a listener changes only the signal's copy")
		number:DisconnectAll()
		assert(number:GetListenerCount() == 0)
		number:Emit(5)
	)");
	// The number becomes text, the table gives an empty one, and the text with an embedded zero
	// byte is recorded only up to it.
	EXPECT_EQ(texts, (std::vector<std::string>{"12", "", "a", "x|"}));
	// 2.9 and -2.9 are truncated toward zero, each recorded by both connections; the 5 emitted
	// after DisconnectAll reaches nobody.
	EXPECT_EQ(numbers, (std::vector<int>{2, 2, -2, -2}));
	ASSERT_EQ(vectors.size(), 1u);
	// The table {1, 2, 3} has no fourth number, and w is then 1 rather than 0.
	EXPECT_EQ(vectors[0].w, 1.0f);
	EXPECT_EQ(vectors[0].z, 3.0f);
}

} // namespace
