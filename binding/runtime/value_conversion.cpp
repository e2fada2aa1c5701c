#include "binding/runtime/value_conversion.h"

namespace vx::binding {
namespace {

// Reads the first `wanted` values of the table at idx in traversal order into values; each must
// pass the number test. Answers how many were read, or -1 when a value that is not a number came
// first.
int ReadLeadingNumbers(lua_State *L, int idx, float *values, int wanted) {
	if (idx < 0 && idx > LUA_REGISTRYINDEX)
		idx = lua_gettop(L) + idx + 1;
	int count = 0;
	lua_pushnil(L);
	while (count < wanted && lua_next(L, idx)) {
		// lua_tonumber answers 0 for what is not a number: only a 0 needs the number test.
		const lua_Number value = lua_tonumber(L, -1);
		if (value == 0 && !lua_isnumber(L, -1)) {
			lua_pop(L, 2);
			return -1;
		}
		values[count++] = static_cast<float>(value);
		lua_pop(L, 1);
	}
	// The walk stopped early: its last key is still on the stack.
	if (count == wanted)
		lua_pop(L, 1);
	return count;
}

// A box of T, or a table of three or four numbers (the fourth 1 when absent).
template <class T> bool ReadFourComponents(lua_State *L, int idx, T &destination) {
	if (!lua_istable(L, idx))
		return ReadValue(L, idx, destination);
	float v[4];
	int count = ReadLeadingNumbers(L, idx, v, 4);
	if (count < 3)
		return false;
	destination = T(v[0], v[1], v[2], count == 4 ? v[3] : 1.f);
	return true;
}

} // namespace

bool ReadVector2(lua_State *L, int idx, Vector2 &destination) { return ReadValue(L, idx, destination); }
bool ReadColor(lua_State *L, int idx, Color &destination) { return ReadValue(L, idx, destination); }
bool ReadMinMax(lua_State *L, int idx, MinMax &destination) { return ReadValue(L, idx, destination); }
bool ReadVector3(lua_State *L, int idx, Vector3 &destination) { return ReadValue(L, idx, destination); }
bool ReadVector4(lua_State *L, int idx, Vector4 &destination) { return ReadValue(L, idx, destination); }
bool ReadMatrix4(lua_State *L, int idx, Matrix4 &destination) { return ReadValue(L, idx, destination); }

bool ReadColorArg(lua_State *L, int idx, Color &destination) { return ReadFourComponents(L, idx, destination); }

bool ReadVector3Arg(lua_State *L, int idx, Vector3 &destination) {
	if (!lua_istable(L, idx))
		return ReadVector3(L, idx, destination);
	float v[3];
	if (ReadLeadingNumbers(L, idx, v, 3) < 3)
		return false;
	destination = Vector3(v[0], v[1], v[2]);
	return true;
}

bool ReadVector4Arg(lua_State *L, int idx, Vector4 &destination) { return ReadFourComponents(L, idx, destination); }

bool IsVector3(lua_State *L, int idx) {
	UserdataBox *box = ToBox(L, idx);
	return box && box->Type() && box->Type() == ValueType<Vector3>();
}

bool IsStringOrNil(lua_State *L, int idx) { return lua_isstring(L, idx) || lua_isnil(L, idx); }

bool PushVector2(lua_State *L, const Vector2 &value) { return PushValueCopy(L, value); }
bool PushFrustumPlanes(lua_State *L, const FrustumPlanes &value) { return PushValueCopy(L, value); }
bool PushVector3(lua_State *L, const Vector3 &value) { return PushValueCopy(L, value); }
bool PushVector4(lua_State *L, const Vector4 &value) { return PushValueCopy(L, value); }
bool PushBinaryBlob(lua_State *L, const BinaryBlob &value) { return PushValueCopy(L, value); }
bool PushBinaryBlob(lua_State *L, BinaryBlob &&value) { return PushValueTaken(L, std::move(value)); }
bool PushMatrix3(lua_State *L, const Matrix3 &value) { return PushValueCopy(L, value); }
bool PushMatrix44(lua_State *L, const Matrix44 &value) { return PushValueCopy(L, value); }

} // namespace vx::binding
