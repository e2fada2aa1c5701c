// The Lua class IDocumentReader: moves through the scopes of a loaded document and reads the
// named values of the current scope. Each read answers whether it succeeded, then the value.
#include "binding/document/document_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using R = IDocumentReader;
using Value = Outs<2>;

unsigned int CountNamed(const R &reader, const char *name) { return reader.GetChildCount(name); }
unsigned int CountAll(const R &reader) { return reader.GetChildCount(); }

// The text up to its first zero byte; an empty text reads as nil, like a failed read.
Pushed ReadString(R &reader, const char *name, lua_State *L) {
	string text;
	const bool ok = reader.ReadString(name, text);
	lua_pushboolean(L, ok);
	if (ok && text.size() != 0)
		lua_pushstring(L, text.c_str());
	else
		lua_pushnil(L);
	return {2};
}

// A script has no single-byte box to read into, so the byte comes back as a number.
bool ReadByte(R &reader, const char *name, int &value) {
	char byte = 0;
	if (!reader.ReadByte(name, byte))
		return false;
	value = static_cast<signed char>(byte);
	return true;
}

using DocumentReaderClass = Class<R,
                                  Method<"GetScopeName", &R::GetScopeName>,
                                  Overloads<"GetChildCount", Form<&CountNamed>, Form<&CountAll>>,
                                  Method<"EnterScope", &R::EnterScope>,
                                  Method<"EnterScopeMultiple", &R::EnterScopeMultiple>,
                                  Method<"ExitScopeMultiple", &R::ExitScopeMultiple, Spell<1, "uint">>,
                                  Method<"EnterFirstChild", &R::EnterFirstChild>,
                                  Method<"EnterSibling", &R::EnterSibling>,
                                  Method<"ExitScope", &R::ExitScope>,
                                  Method<"ReadBool", &R::ReadBool, Value>,
                                  Method<"ReadInt", &R::ReadInt, Value>,
                                  Method<"ReadUnsignedInt", &R::ReadUnsignedInt, Value>,
                                  Method<"ReadFloat", &R::ReadFloat, Value>,
                                  Method<"ReadString", &ReadString>,
                                  Method<"ReadShort", &R::ReadShort, Value>,
                                  Method<"ReadUnsignedByte", &R::ReadUnsignedByte, Value>,
                                  Method<"ReadUnsignedShort", &R::ReadUnsignedShort, Value>,
                                  Method<"ReadByte", &ReadByte, Value>,
                                  Method<"Load", &R::Load>>;

} // namespace

ClassRecord &document_reader_class = DocumentReaderClass::record;

} // namespace vx::binding
