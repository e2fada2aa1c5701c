// The Lua class InputSystem: the process's input system, which Lua never owns.
#include "binding/input/input_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/results.h"

#include <lua.hpp>

namespace vx::binding {
namespace {

using input::System;

// A new table of owned copies, in the system's order.
Pushed GetDevices(const System &system, lua_State *L) {
	vector<input::DeviceDesc> devices;
	system.GetDevices(devices);
	lua_createtable(L, int(devices.size()), 0);
	for (uint32_t i = 0; i < devices.size(); ++i) {
		PushObject(L, new input::DeviceDesc(devices[i]), Ownership::Owned);
		lua_rawseti(L, -2, int(i + 1));
	}
	return {1};
}

using InputSystemClass = Class<System,
                               Method<"Update", &System::Update>,
                               Method<"GetDevice", &System::GetDevice>,
                               Method<"GetDevices", &GetDevices>,
                               Method<"GetTextInputSignal", &System::GetTextInputSignal, Unowned>,
                               Destructor<nullptr>>;

} // namespace

ClassRecord &input_system_class = InputSystemClass::record;

} // namespace vx::binding
