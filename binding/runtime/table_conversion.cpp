/*
 * Keeps the parts of table reading that need no template: the errors ReadTable raises, the class
 * names shown in them, and one plain function per common element type. Each raising function
 * pushes its message and then hands it to RaiseTop, so control never returns to the reading loop.
 * The plain functions only forward to ReadTable, which does the checks and conversions.
 */
#include "binding/runtime/table_conversion.h"

#include "binding/runtime/errors.h"
#include "engine/foundation/format.h"
#include "engine/foundation/string.h"

#include <cstring>

namespace vx::binding {
namespace {

// Callers raise only after the statement that pushed the message, so its engine string is gone
// before lua_error leaves the frame.
void PushText(lua_State *L, const format &message) {
	const char *text = message.c_str();
	lua_pushstring(L, text_or_empty(text));
}

} // namespace

string ShortClassName(const char *display_name) {
	if (!display_name)
		return string();
	const char *end = std::strchr(display_name, '|');
	if (!end)
		end = display_name + std::strlen(display_name);
	// The bound keeps end[-1] inside the text when the name holds nothing but blanks and stars.
	while (end > display_name && (end[-1] == ' ' || end[-1] == '*'))
		--end;
	const char *begin = display_name;
	// The last "::" before end wins: for "vx::core::Node" begin moves to "core", then to "Node".
	for (const char *c = display_name; c + 1 < end; ++c)
		if (c[0] == ':' && c[1] == ':')
			begin = c + 2;
	string name;
	name.assign(begin, end);
	return name;
}

void RaiseNotATable(lua_State *L, int idx, const char *element) {
	// The type name is read before the message is pushed, so idx still means the rejected value.
	PushText(L, format("Expected a table of %1, got %2").arg(element).arg(luaL_typename(L, idx)));
	RaiseTop(L);
}

void RaiseWrongElement(lua_State *L, int position, const char *element, const char *type_name) {
	PushText(L, format("Table element %1 type is not %2 but %3").arg(position).arg(element).arg(type_name));
	RaiseTop(L);
}

void RaiseOutOfMemory(lua_State *L) {
	// Raised after a failed resize, so the message is built without an engine string.
	lua_pushliteral(L, "not enough memory");
	RaiseTop(L);
}

bool ReadTableColor(lua_State *L, int idx, array<Color> &destination) { return ReadTable(L, idx, destination); }
bool ReadTableMatrix4(lua_State *L, int idx, array<Matrix4> &destination) { return ReadTable(L, idx, destination); }
bool ReadTableMinMax(lua_State *L, int idx, array<MinMax> &destination) { return ReadTable(L, idx, destination); }
bool ReadTableVector2(lua_State *L, int idx, array<Vector2> &destination) { return ReadTable(L, idx, destination); }
bool ReadTableVector3(lua_State *L, int idx, array<Vector3> &destination) { return ReadTable(L, idx, destination); }
bool ReadTableChar(lua_State *L, int idx, array<char> &destination) { return ReadTable(L, idx, destination); }
bool ReadTableFloat(lua_State *L, int idx, array<float> &destination) { return ReadTable(L, idx, destination); }
bool ReadTableInt(lua_State *L, int idx, array<int> &destination) { return ReadTable(L, idx, destination); }
bool ReadTableShort(lua_State *L, int idx, array<short> &destination) { return ReadTable(L, idx, destination); }
bool ReadTableUChar(lua_State *L, int idx, array<unsigned char> &destination) { return ReadTable(L, idx, destination); }
bool ReadTableUInt(lua_State *L, int idx, array<unsigned int> &destination) { return ReadTable(L, idx, destination); }
bool ReadTableUShort(lua_State *L, int idx, array<unsigned short> &destination) {
	return ReadTable(L, idx, destination);
}
// The one growing list here: strings are appended, so two entries plus a table of three give five.
bool ReadTableString(lua_State *L, int idx, vector<string> &destination) { return ReadTable(L, idx, destination); }

} // namespace vx::binding
