#pragma once

#include "engine/script/vm.h"

#include <cstdint>

struct lua_State;

namespace vx::script {

// A handle to a Lua value: a registry reference that keeps the value alive. The reference is
// released only while its state is still open in the same opening.
class LuaObjectImpl : public Object::Impl {
public:
	static constexpr int32_t kNoRef = -2;  // refers to nothing
	static constexpr int32_t kNilRef = -1; // holds nil

	LuaObjectImpl(lua_State *L, uint64_t generation, int32_t reference = kNoRef)
	    : state(L), generation(generation), reference(reference) {}
	~LuaObjectImpl() override;

	bool IsValid() const override { return reference != kNoRef; }
	bool IsNull() const override { return reference == kNilRef; }

	// Releases the current reference, then keeps the new one.
	void SetRef(int32_t new_reference);
	int32_t GetRef() const { return reference; }
	lua_State *GetState() const { return state; }
	uint64_t GetGeneration() const { return generation; }

private:
	void Release();

	lua_State *state;
	uint64_t generation;
	int32_t reference;
};

} // namespace vx::script
