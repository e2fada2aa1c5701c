// The Lua class FileHandle: an open file of a driver, made only by Open, so that every handle a
// script holds is of its driver's own kind. The handle holds a reference on its driver, and so
// does every script value of that driver that GetDriver gives.
#include "binding/io/io_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using H = io::Handle;

// Failures of Seek and Tell (-1) reach scripts as the unsigned 64-bit value.
uint64_t Tell(H &handle) { return static_cast<uint64_t>(handle.Tell()); }
uint64_t SeekFrom(H &handle, int64_t offset, io::SeekRef origin) {
	return static_cast<uint64_t>(handle.Seek(offset, origin));
}
uint64_t SeekOn(H &handle, int64_t offset) { return SeekFrom(handle, offset, io::SeekCurrent); }
uint64_t Rewind(H &handle) { return SeekFrom(handle, 0, io::SeekStart); }

char ReadChar(H &handle) { return static_cast<char>(handle.ReadByte()); }
size_t WriteChar(H &handle, char value) { return handle.WriteByte(static_cast<int8_t>(value)); }
// Integers arrive as a 32-bit (signed) or 64-bit (unsigned) integer and are cut to their width.
template <class Wide, class T, size_t (H::*Write)(T)> size_t WriteValue(H &handle, Wide value) {
	return (handle.*Write)(static_cast<T>(value));
}

size_t ReadBlob(H &handle, uint64_t size, BinaryBlob &blob) { return handle.Read(blob, size); }
size_t WriteBlob(H &handle, const BinaryBlob &blob) { return handle.Write(blob.GetData(), blob.GetDataSize()); }

using Offset = Spell<1, "ptrdiff_t">;

using FileHandleClass =
    Class<H,
          Method<"GetSize", &H::GetSize>,
          Method<"Rewind", &Rewind>,
          Method<"IsEOF", &H::IsEOF>,
          Method<"Tell", &Tell>,
          Overloads<"Seek", Form<&SeekFrom, Offset, Spell<2, "vx::io::SeekRef">>, Form<&SeekOn, Offset>>,
          Method<"ReadByte", &ReadChar>,
          Method<"ReadShort", &H::ReadShort>,
          Method<"ReadInt", &H::ReadInt>,
          Method<"ReadUnsignedByte", &H::ReadUnsignedByte>,
          Method<"ReadUnsignedShort", &H::ReadUnsignedShort>,
          Method<"ReadUnsignedInt", &H::ReadUnsignedInt>,
          Method<"ReadFloat", &H::ReadFloat>,
          Method<"Read", &ReadBlob, Spell<1, "size_t">>,
          Method<"WriteByte", &WriteChar>,
          Method<"WriteShort", &WriteValue<int, int16_t, &H::WriteShort>, Spell<1, "short">>,
          Method<"WriteInt", &WriteValue<int, int32_t, &H::WriteInt>>,
          Method<"WriteUnsignedByte", &WriteValue<uint64_t, uint8_t, &H::WriteUnsignedByte>, Spell<1, "uchar">>,
          Method<"WriteUnsignedShort", &WriteValue<uint64_t, uint16_t, &H::WriteUnsignedShort>, Spell<1, "ushort">>,
          Method<"WriteUnsignedInt", &WriteValue<uint64_t, uint32_t, &H::WriteUnsignedInt>, Spell<1, "uint">>,
          Method<"WriteFloat", &WriteValue<float, float, &H::WriteFloat>>,
          Method<"Write", &WriteBlob>,
          Method<"GetDriver", &H::GetDriver>>;

} // namespace

ClassRecord &file_handle_class = FileHandleClass::record;

} // namespace vx::binding
