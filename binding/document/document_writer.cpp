// The Lua class IDocumentWriter: opens scopes and writes named values into the current scope.
// Every member answers whether the engine operation succeeded.
#include "binding/document/document_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/unchecked_text.h"

namespace vx::binding {
namespace {

using W = IDocumentWriter;

bool WriteString(W &writer, const char *name, const UncheckedText &value) {
	return writer.WriteString(name, value.text);
}
// The narrow writes keep the low bits of the number, as a cast to the narrow type does.
bool WriteUnsignedByte(W &writer, const char *name, uint32_t value) {
	return writer.WriteUnsignedByte(name, static_cast<unsigned char>(value));
}
bool WriteShort(W &writer, const char *name, int32_t value) {
	return writer.WriteShort(name, static_cast<short>(static_cast<uint16_t>(value)));
}
bool WriteUnsignedShort(W &writer, const char *name, uint32_t value) {
	return writer.WriteUnsignedShort(name, static_cast<unsigned short>(value));
}

using DocumentWriterClass = Class<W,
                                  Method<"EnterScope", &W::EnterScope>,
                                  Method<"EnterScopeMultiple", &W::EnterScopeMultiple>,
                                  Method<"ExitScope", &W::ExitScope>,
                                  Method<"ExitScopeMultiple", &W::ExitScopeMultiple, Spell<1, "uint">>,
                                  Method<"WriteBool", &W::WriteBool>,
                                  Method<"WriteInt", &W::WriteInt>,
                                  Method<"WriteUnsignedInt", &W::WriteUnsignedInt, Spell<2, "uint">>,
                                  Method<"WriteFloat", &W::WriteFloat>,
                                  Method<"WriteString", &WriteString>,
                                  Method<"WriteByte", &W::WriteByte>,
                                  Method<"WriteUnsignedByte", &WriteUnsignedByte, Spell<2, "uchar">>,
                                  Method<"WriteShort", &WriteShort, Spell<2, "short">>,
                                  Method<"WriteUnsignedShort", &WriteUnsignedShort, Spell<2, "ushort">>,
                                  Method<"Save", &W::Save>>;

} // namespace

ClassRecord &document_writer_class = DocumentWriterClass::record;

} // namespace vx::binding
