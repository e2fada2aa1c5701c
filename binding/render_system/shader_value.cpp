// The Lua class ShaderValue: the four 32-bit words of a shader variable's value, read and written
// as signed, unsigned or float components, and its texture path.
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"

#include <array>
#include <cstddef>

namespace vx::binding {
namespace {

using SV = core::ShaderValue;
using U = Spell<1, "uint">;

// T and N are deduced from the array, so the array's size alone fixes how many Lua results there
// are: an array of three floats pushes three numbers, first component deepest, and returns 3.
template <class T, std::size_t N> Pushed PushAll(lua_State *L, const std::array<T, N> &values) {
	// Signed, unsigned and float components all become lua_Number. With the usual double, each
	// 32-bit integer arrives exactly, including unsigned values above 2147483647.
	for (const T value : values)
		lua_pushnumber(L, lua_Number(value));
	return {int(N)};
}
// The getter is a template argument, so each one yields its own plain function that Method can
// bind; Components<&SV::GetInt2> calls GetInt2 and spreads its array over the results.
template <auto Get> Pushed Components(const SV &value, lua_State *L) { return PushAll(L, (value.*Get)()); }

Pushed Path(const SV &value, lua_State *L) {
	// Passing the length keeps zero bytes inside the path, and Lua copies the text, so the
	// script's string does not depend on the value afterwards.
	lua_pushlstring(L, value.GetPath().text(), value.GetPath().size());
	return {1};
}
// nil clears the path.
void SetPath(SV &value, const char *path) { value.SetPath(string(text_or_empty(path))); }

using ShaderValueClass =
    Class<SV,
          Constructor<>,
          Method<"GetInt", &SV::GetInt>,
          Method<"GetInt2", &Components<&SV::GetInt2>>,
          Method<"GetInt3", &Components<&SV::GetInt3>>,
          Method<"GetInt4", &Components<&SV::GetInt4>>,
          Method<"GetUnsigned", &SV::GetUnsigned>,
          Method<"GetUnsigned2", &Components<&SV::GetUnsigned2>>,
          Method<"GetUnsigned3", &Components<&SV::GetUnsigned3>>,
          Method<"GetUnsigned4", &Components<&SV::GetUnsigned4>>,
          Method<"GetFloat", &SV::GetFloat>,
          Method<"GetFloat2", &Components<&SV::GetFloat2>>,
          Method<"GetFloat3", &Components<&SV::GetFloat3>>,
          Method<"GetFloat4", &Components<&SV::GetFloat4>>,
          Method<"GetPath", &Path>,
          Method<"SetPath", &SetPath>,
          Method<"SetInt", &SV::SetInt>,
          Method<"SetInt2", &SV::SetInt2>,
          Method<"SetInt3", &SV::SetInt3>,
          Method<"SetInt4", &SV::SetInt4>,
          Method<"SetUnsigned", &SV::SetUnsigned, U>,
          Method<"SetUnsigned2", &SV::SetUnsigned2, U, Spell<2, "uint">>,
          Method<"SetUnsigned3", &SV::SetUnsigned3, U, Spell<2, "uint">, Spell<3, "uint">>,
          Method<"SetUnsigned4", &SV::SetUnsigned4, U, Spell<2, "uint">, Spell<3, "uint">, Spell<4, "uint">>,
          Method<"SetFloat", &SV::SetFloat>,
          Method<"SetFloat2", &SV::SetFloat2>,
          Method<"SetFloat3", &SV::SetFloat3>,
          Method<"SetFloat4", &SV::SetFloat4>>;

} // namespace

// ShaderValueClass is local to this unit's unnamed namespace; other units reach its record through
// this reference.
ClassRecord &shader_value_class = ShaderValueClass::record;

} // namespace vx::binding
