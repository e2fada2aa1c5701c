// A scene driven from a script over many frames, with a script function listening to its node
// signal: after every frame the script compares what the scene answers with a model it keeps by
// hand, and checks that nothing showed before the commit.
#include "binding/runtime/userdata_box.h"
#include "binding/scene/scene_types.h"
#include "binding/vx_module.h"
#include "engine/foundation/log.h"
#include "engine/navigation/navigation_registration.h"
#include "engine/scene_script/script_types.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene/nodes/core_components.h"
#include "engine/scene/scene_types.h"
#include "engine/script/lua_vm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace vb = vx::binding;

// Hands each event of a scene's node signal, as a copy the script owns, to a script function. The
// function's reference goes with the state.
class EventForwarder {
public:
	// The function is a reference into the Lua registry, not a stack index, so it stays valid
	// after the call that registered it has returned.
	EventForwarder(lua_State *L, int function) : L(L), function(function) {}

	// Called by the scene's node signal, possibly while a script is itself inside a call to the
	// scene, so it has to leave the Lua stack as it found it.
	void OnNodeEvent(vx::core::NodeEvent &event) {
		lua_rawgeti(L, LUA_REGISTRYINDEX, function);
		// The script may keep the event longer than this call lasts, while the engine's event is
		// only lent by reference. The box therefore gets a heap copy and is marked as its owner.
		vb::PushObject(L, new vx::core::NodeEvent(event), vb::Ownership::Owned);
		// An error must not unwind through the engine's frames: it is kept for the test to see.
		if (lua_pcall(L, 1, 0, 0) != 0) {
			// An error value can be something other than text, a table for instance. lua_tostring
			// then gives null, which must not reach std::string, so "?" is stored.
			errors.push_back(lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
			lua_pop(L, 1);
		}
	}

	// Read by the fixture after each chunk, since an error caught here does not make the chunk
	// itself fail.
	std::vector<std::string> errors;

private:
	lua_State *L;
	int function;
};

// Signals hold plain pointers to the forwarders. Holding each one through a unique_ptr keeps its
// address fixed when the vector grows.
std::vector<std::unique_ptr<EventForwarder>> forwarders;

// listen(scene, function): the function receives every node event of the scene.
int Listen(lua_State *L) {
	void *object = nullptr;
	// A null object is refused along with a wrong type, because the scene is dereferenced below.
	// luaL_error does not return.
	if (!vb::ConvertBox(L, 1, vb::TypeOf<vx::core::Scene>(), &object) || !object || !lua_isfunction(L, 2))
		return luaL_error(L, "listen(scene, function)");
	// luaL_ref pops the value on top of the stack, so the function is copied there first; this
	// works even if the script passes further arguments.
	lua_pushvalue(L, 2);
	forwarders.push_back(std::make_unique<EventForwarder>(L, luaL_ref(L, LUA_REGISTRYINDEX)));
	// From here on the scene calls the forwarder directly, so the forwarder has to outlive the
	// connection.
	static_cast<vx::core::Scene *>(object)->GetNodeSignal().Connect(forwarders.back().get(),
	                                                                &EventForwarder::OnNodeEvent);
	return 0;
}

// Types and component factories are registered once for the suite, while the script state and the
// listeners are made anew for each test.
class SceneFramesTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		vx::SetLogSystem(new vx::log_system);
		vx::TypeRegistry &registry = vx::GetTypeRegistry();
		vx::RegisterBasicTypes(registry);
		vx::RegisterMathTypes(registry);
		vx::core::RegisterSceneTypes(registry);
		vx::core::RegisterSceneScriptTypes(registry);
		vx::core::RegisterNavigationTypes(registry);
		// The same factory is installed for the engine and then filled. The script fetches it
		// through GetComponentFactory and can make a component only once its class is registered
		// here.
		auto *factory = new vx::core::ComponentFactory;
		vx::core::SetComponentFactory(factory);
		vx::core::RegisterCoreComponents(*factory);
		vx::core::RegisterSceneScriptComponents(*factory);
		vx::core::RegisterNavigationComponents(*factory);
	}
	void SetUp() override {
		ASSERT_TRUE(vm.Open());
		ASSERT_TRUE(vx::script::BindEngineModule(vm.GetState()));
		lua_register(vm.GetState(), "listen", &Listen);
	}
	// Closing the state finalises the boxes still in it, among them any scene whose signal points
	// to a forwarder, so the forwarders are released only afterwards.
	void TearDown() override {
		vm.Close();
		forwarders.clear();
	}

	// Checks the listeners even when the chunk succeeded. The message is evaluated just when the
	// expectation fails, so front() is not called on an empty list.
	void Run(const char *code) {
		ASSERT_TRUE(vm.Execute(code, "frames")) << vm.GetLastError();
		for (const auto &forwarder : forwarders)
			EXPECT_TRUE(forwarder->errors.empty()) << forwarder->errors.front();
	}

	vx::script::LuaVM vm{"script|Test"};
};

// 300 nodes, half with a Transform made by the factory, added, renamed, disabled, removed and
// cleared over 50 frames.
TEST_F(SceneFramesTest, EveryFrameMatchesTheModelAndNothingShowsBeforeTheCommit) {
	// Changes are made on the scene at once but queued for the model, which applies them only
	// after the commit; until then the scene must still match the previous frame. Positions come
	// from the frame number: in frame 3, with 20 nodes listed, entry 2 is renamed, 20 disabled and
	// 16 removed. Frame 20 renames and removes the same node, so no rename event is expected.
	// Frames 3 to 39 remove 37 of the 300 nodes, and the clear in frame 40 takes the other 263.
	// Uids then restart at 1, and nodes added again have lost their Transform but keep their names
	// and flags.
	Run(R"(
		local scene = vx.Scene()
		scene:SetupCoreSystemsAndComponents(nil)
		check_system = scene:GetTransformSystem()
		assert(check_system and check_system:GetAspect() == "Transform")
		local events = {}
		listen(scene, function(event) events[#events + 1] = { event:GetEvent(), event:GetNode() } end)
		local factory = vx.GetComponentFactory()

		local nodes, has_transform = {}, {}
		for i = 1, 300 do
			local node = vx.Node("node" .. i)
			if i % 2 == 0 then
				local made = factory:Make("vx::core::Transform")
				assert(node:AddComponent(made) == made)
				has_transform[node] = made
			end
			nodes[i] = node
		end

		-- The model: the listed nodes in order, uids, names, flags, and the changes queued this frame
		-- as functions applied in queue order once the scene has committed.
		local listed, uid, name, enabled, next_uid = {}, {}, {}, {}, 0
		local expected, pending = {}, {}
		for _, node in ipairs(nodes) do name[node] = node:GetName(); enabled[node] = true; uid[node] = 0 end
		local function queue(change) pending[#pending + 1] = change end
		local function unlist(node)
			for i, other in ipairs(listed) do if other == node then table.remove(listed, i) return end end
			error("not listed")
		end
		local function add(node)
			scene:AddNode(node)
			queue(function()
				next_uid = next_uid + 1
				uid[node] = next_uid
				listed[#listed + 1] = node
				expected[#expected + 1] = { vx.NodeEvent.NodeAddedEvent, node }
			end)
		end
		-- A node removed later in the same frame no longer belongs to the scene when its name
		-- applies: it tells nobody.
		local function rename(node, text, told)
			node:SetName(text)
			queue(function()
				name[node] = text
				if told then expected[#expected + 1] = { vx.NodeEvent.NodeSetNameEvent, node } end
			end)
		end
		local function disable(node)
			node:SetEnabled(false)
			queue(function() enabled[node] = false end)
		end
		local function removed(node)
			uid[node] = 0
			has_transform[node] = nil -- the removal takes the node's components off
			expected[#expected + 1] = { vx.NodeEvent.NodeRemovedEvent, node }
		end
		local function remove(node)
			scene:RemoveNode(node)
			queue(function() unlist(node); removed(node) end)
		end
		local function clear()
			scene:Clear()
			queue(function()
				for _, node in ipairs(listed) do removed(node) end
				listed, next_uid = {}, 0
			end)
		end

		local function same_nodes(actual, wanted, what)
			assert(#actual == #wanted, what .. ": " .. #actual .. " nodes, expected " .. #wanted)
			for i = 1, #wanted do assert(actual[i] == wanted[i], what .. ": entry " .. i) end
		end

		local previous = {}
		for frame = 1, 50 do
			if frame <= 30 then
				for i = (frame - 1) * 10 + 1, frame * 10 do add(nodes[i]) end
			end
			if frame >= 3 and frame ~= 40 and #listed > 0 then
				local renamed, gone = 1 + (frame * 7) % #listed, 1 + (frame * 5) % #listed
				if frame == 20 then gone = renamed end
				rename(listed[renamed], "renamed" .. frame, renamed ~= gone)
				disable(listed[1 + (frame * 13) % #listed])
				remove(listed[gone])
			end
			if frame == 40 then clear() end
			if frame > 40 then
				for i = (frame - 41) * 10 + 1, (frame - 41) * 10 + 10 do add(nodes[i]) end
			end

			scene:Update()
			assert(scene:WaitUpdate(true))
			-- Before the commit: no event, the same nodes, the old names.
			assert(#events == 0, "an event before the commit")
			same_nodes(scene:GetNodes(), previous, "before the commit of frame " .. frame)
			for _, node in ipairs(previous) do
				assert(node:GetName() == name[node], "a name changed before the commit")
				assert(node:GetEnabled() == enabled[node], "a flag changed before the commit")
			end

			scene:Commit()
			assert(scene:WaitCommit(true))
			for _, change in ipairs(pending) do change() end
			pending = {}

			local what = "frame " .. frame
			assert(#events == #expected, what .. ": " .. #events .. " events, expected " .. #expected)
			for i, wanted in ipairs(expected) do
				assert(events[i][1] == wanted[1] and events[i][2] == wanted[2], what .. ": event " .. i)
			end
			events, expected = {}, {}
			same_nodes(scene:GetNodes(), listed, what)
			local with_transform = {}
			for _, node in ipairs(listed) do
				assert(node:GetUid() == uid[node], what .. ": uid of " .. name[node])
				assert(scene:GetNode(uid[node]) == node, what .. ": lookup by uid")
				assert(scene:GetNode(name[node]) == node, what .. ": lookup by name " .. name[node])
				assert(node:GetName() == name[node] and node:GetEnabled() == enabled[node], what .. ": node state")
				assert(node:GetScene() == scene)
				if has_transform[node] then
					with_transform[#with_transform + 1] = node
					same_nodes(node:GetComponents(), { has_transform[node] }, what .. ": components")
					assert(node:GetComponent("Transform") == has_transform[node])
				else
					assert(#node:GetComponents() == 0, what .. ": no components")
				end
			end
			same_nodes(scene:GetNodesWithAspect("Transform"), with_transform, what .. ": nodes with a Transform")
			assert(scene:GetNode(next_uid + 1) == nil, what .. ": no uid past the last")
			assert(scene:IsReady())
			previous = listed
			listed = {}
			for i, node in ipairs(previous) do listed[i] = node end
		end
		-- Ten frames of ten additions after the clear, each but the first also removing one.
		assert(#listed == 91, "the nodes after the clear")
	)");
}

} // namespace
