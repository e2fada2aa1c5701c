// The Lua class BinaryBlob. Positions and sizes are 64-bit and counts 32-bit, refused when
// negative; every growth goes through the blob, which refuses sizes past its 32-bit capacity, so no
// script value can make a write land outside the storage.
#include "binding/io/io_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/float_elements.h"
#include "binding/runtime/table_conversion.h"

#include <cstring>

namespace vx::binding {
namespace {

using B = BinaryBlob;

// A table of numbers left on the stack, read by WriteFloats straight into the blob's storage.
struct FloatTable {
	lua_State *L = nullptr;
	int idx = 0;
	uint32_t count = 0;
};

} // namespace

template <> struct TypeName<FloatTable> : Named<"vx::array< float > const &"> {};
template <class P>
requires std::is_same_v<Bare<P>, FloatTable>
struct Param<P> : ReaderDefaults {
	using Storage = FloatTable;
	static bool Kind(lua_State *, int, Storage &) { return true; }
	static bool Convert(lua_State *L, int idx, Storage &s) {
		if (idx < 0 && idx > LUA_REGISTRYINDEX)
			idx = lua_gettop(L) + idx + 1;
		if (!lua_istable(L, idx))
			RaiseNotATable(L, idx, "float");
		s = {L, idx, static_cast<uint32_t>(lua_objlen(L, idx))};
		return true;
	}
	static const Storage &Get(Storage &s) { return s; }
};

namespace {

// A byte crosses as a one-byte string; the engine stores it as a signed byte.
template <int8_t (B::*Read)()> char ReadChar(B &blob) { return static_cast<char>((blob.*Read)()); }
template <int8_t (B::*Read)(uint64_t)> char ReadCharAt(B &blob, uint64_t offset) {
	return static_cast<char>((blob.*Read)(offset));
}
void WriteChar(B &blob, char value) { blob.WriteByte(static_cast<int8_t>(value)); }
void WriteCharAt(B &blob, char value, uint64_t offset) { blob.WriteByteAt(static_cast<int8_t>(value), offset); }

// Integers arrive as a 32-bit (signed) or 64-bit (unsigned) integer and are cut to their low
// bits, as stored; failed writes give scripts no result.
template <class Wide, class T, bool (B::*Write)(T)> void WriteValue(B &blob, Wide value) {
	(blob.*Write)(static_cast<T>(value));
}
template <class Wide, class T, bool (B::*Write)(T, uint64_t)> void WriteValueAt(B &blob, Wide value, uint64_t offset) {
	(blob.*Write)(static_cast<T>(value), offset);
}

// Runs of bytes cross as tables of char, which the engine keeps as signed bytes.
array<char> ReadChars(B &blob, uint32_t count) {
	const array<int8_t> bytes = blob.ReadBytes(count);
	array<char> values;
	if (values.resize(bytes.count()) && bytes.count())
		std::memcpy(values.data(), bytes.data(), bytes.count());
	return values;
}
bool WriteChars(B &blob, const array<char> &values) { return blob.Write(values.data(), values.count()); }

// As a list of floats would be read: anything but a table is refused with the same words.
bool WriteFloats(B &blob, const FloatTable &table) {
	const uint64_t bytes = uint64_t(table.count) * sizeof(float);
	// Before the storage is grown and pointed at: it may run finalizers.
	PrepareFloatElements(table.L);
	if (!blob.Grow(bytes)) {
		// What the blob cannot hold goes through the list, which reports it as before.
		array<float> values;
		ReadTable(table.L, table.idx, values);
		return blob.WriteFloats(values);
	}
	ReadFloatElements(table.L, table.idx, blob.GetData() + blob.GetCursor(), table.count);
	return blob.Commit(bytes);
}

int SetCursor(B &blob, uint64_t offset) { return blob.SetCursor(offset) ? 1 : 0; }

using Size = Spell<1, "size_t">;
using Count = Spell<1, "uint">;
using AtOffset = Spell<2, "size_t">;
using Table = Spell<1, "vx::array< char > const &">;

using BinaryBlobClass = Class<
    B,
    Constructors<Args<const B &>, Args<>>,
    Method<"GetDataSize", &B::GetDataSize>,
    Method<"GetCursor", &B::GetCursor>,
    Method<"SetCursor", &SetCursor, Size>,
    Method<"Reset", &B::Reset>,
    Method<"Commit", &B::Commit, Size>,
    Method<"Grow", &B::Grow, Size>,
    Method<"ReadByte", &ReadChar<&B::ReadByte>>,
    Method<"ReadShort", &B::ReadShort>,
    Method<"ReadInt", &B::ReadInt>,
    Method<"ReadUnsignedByte", &B::ReadUnsignedByte>,
    Method<"ReadUnsignedShort", &B::ReadUnsignedShort>,
    Method<"ReadUnsignedInt", &B::ReadUnsignedInt>,
    Method<"ReadFloat", &B::ReadFloat>,
    Method<"WriteByte", &WriteChar>,
    Method<"WriteShort", &WriteValue<int, int16_t, &B::WriteShort>, Spell<1, "short">>,
    Method<"WriteInt", &WriteValue<int, int32_t, &B::WriteInt>>,
    Method<"WriteUnsignedByte", &WriteValue<uint64_t, uint8_t, &B::WriteUnsignedByte>, Spell<1, "uchar">>,
    Method<"WriteUnsignedShort", &WriteValue<uint64_t, uint16_t, &B::WriteUnsignedShort>, Spell<1, "ushort">>,
    Method<"WriteUnsignedInt", &WriteValue<uint64_t, uint32_t, &B::WriteUnsignedInt>, Spell<1, "uint">>,
    Method<"WriteFloat", &WriteValue<float, float, &B::WriteFloat>>,
    Method<"ReadByteAt", &ReadCharAt<&B::ReadByteAt>, Size>,
    Method<"ReadShortAt", &B::ReadShortAt, Size>,
    Method<"ReadIntAt", &B::ReadIntAt, Size>,
    Method<"ReadUnsignedByteAt", &B::ReadUnsignedByteAt, Size>,
    Method<"ReadUnsignedShortAt", &B::ReadUnsignedShortAt, Size>,
    Method<"ReadUnsignedIntAt", &B::ReadUnsignedIntAt, Size>,
    Method<"ReadFloatAt", &B::ReadFloatAt, Size>,
    Method<"WriteByteAt", &WriteCharAt, AtOffset>,
    Method<"WriteShortAt", &WriteValueAt<int, int16_t, &B::WriteShortAt>, Spell<1, "short">, AtOffset>,
    Method<"WriteIntAt", &WriteValueAt<int, int32_t, &B::WriteIntAt>, AtOffset>,
    Method<"WriteUnsignedByteAt",
           &WriteValueAt<uint64_t, uint8_t, &B::WriteUnsignedByteAt>,
           Spell<1, "uchar">,
           AtOffset>,
    Method<"WriteUnsignedShortAt",
           &WriteValueAt<uint64_t, uint16_t, &B::WriteUnsignedShortAt>,
           Spell<1, "ushort">,
           AtOffset>,
    Method<"WriteUnsignedIntAt", &WriteValueAt<uint64_t, uint32_t, &B::WriteUnsignedIntAt>, Spell<1, "uint">, AtOffset>,
    Method<"WriteFloatAt", &WriteValueAt<float, float, &B::WriteFloatAt>, AtOffset>,
    Method<"ReadBytes", &ReadChars, Count>,
    Method<"ReadShorts", &B::ReadShorts, Count>,
    Method<"ReadInts", &B::ReadInts, Count>,
    Method<"ReadUnsignedBytes", &B::ReadUnsignedBytes, Count>,
    Method<"ReadUnsignedShorts", &B::ReadUnsignedShorts, Count>,
    Method<"ReadUnsignedInts", &B::ReadUnsignedInts, Count>,
    Method<"ReadFloats", &B::ReadFloats, Count>,
    Method<"WriteBytes", &WriteChars, Table>,
    Method<"WriteShorts", &B::WriteShorts, Spell<1, "vx::array< short > const &">>,
    Method<"WriteInts", &B::WriteInts, Spell<1, "vx::array< int > const &">>,
    Method<"WriteUnsignedBytes", &B::WriteUnsignedBytes, Spell<1, "vx::array< uchar > const &">>,
    Method<"WriteUnsignedShorts", &B::WriteUnsignedShorts, Spell<1, "vx::array< ushort > const &">>,
    Method<"WriteUnsignedInts", &B::WriteUnsignedInts, Spell<1, "vx::array< uint > const &">>,
    Method<"WriteFloats", &WriteFloats, Spell<1, "vx::array< float > const &">>,
    Method<"Free", &B::Free>>;

} // namespace

ClassRecord &binary_blob_class = BinaryBlobClass::record;

} // namespace vx::binding
