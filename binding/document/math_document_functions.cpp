// The module functions WriteVector2 .. WriteOBB and ReadVector2 .. ReadOBB: math values stored as
// the registered fields of their types in a document's current scope, and read back.
#include "binding/document/document_types.h"
#include "binding/runtime/class_declaration.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/serialization.h"

namespace vx::binding {
namespace {

// A math value given by reference: a box of its class, found by the class's display name (the
// math classes are bound by their own area). Text is what the kind error names.
template <class T, FixedString Display, FixedString Text> struct MathValueRef {
	const T *value;
	static inline CachedType type{Display.text};
	static inline TypeInfo unbound{"", Display.text};
};

template <class P> struct IsMathValueRef : std::false_type {};
template <class T, FixedString D, FixedString X> struct IsMathValueRef<MathValueRef<T, D, X>> : std::true_type {};

} // namespace

template <class T, FixedString D, FixedString X> struct TypeName<MathValueRef<T, D, X>> : Named<X> {};

template <class P>
requires IsMathValueRef<Bare<P>>::value struct Param<P> : ReaderDefaults {
	using Ref = Bare<P>;
	using Storage = void *;
	static bool Kind(lua_State *L, int idx, Storage &) { return lua_isuserdata(L, idx); }
	static bool Convert(lua_State *L, int idx, Storage &s) {
		TypeInfo *type = Ref::type.Get();
		return type && ConvertBox(L, idx, type, &s) && s != nullptr;
	}
	static Ref Get(Storage &s) { return Ref{static_cast<decltype(Ref::value)>(s)}; }
	static const TypeInfo *Wanted() {
		const TypeInfo *type = Ref::type.Get();
		return type ? type : &Ref::unbound;
	}
};

namespace {

// The functions of one math type: its engine name in the messages and the display name of its box.
template <class T, FixedString Engine, FixedString Display> struct MathDocument {
	using Ref = MathValueRef<T, Display, Join<Engine, " const &">()>;

	static bool Write(IDocumentWriter &writer, Ref value) { return TSerialize(writer, *value.value); }

	// A new copy owned by its box; nil while no module binds the class.
	static Pushed Read(const IDocumentReader &reader, lua_State *L) {
		// Reading walks the scopes, which the reader keeps as mutable position.
		const T value = TDeserialize<T>(const_cast<IDocumentReader &>(reader));
		TypeInfo *type = Ref::type.Get();
		ClassRecord *record = type ? type->class_record.load(std::memory_order_acquire) : nullptr;
		T *copy = record && record->destructor ? new (std::nothrow) T(value) : nullptr;
		if (copy)
			PushPointer(L, copy, type, 1);
		else
			lua_pushnil(L);
		return {1};
	}
};

using Vector2Document = MathDocument<Vector2, "vx::tVector2< float >", "vx::Vector2 *">;
using Vector3Document = MathDocument<Vector3, "vx::Vector3", "vx::Vector3 *">;
using Vector4Document = MathDocument<Vector4, "vx::Vector4", "vx::Vector4 *">;
using QuaternionDocument = MathDocument<Quaternion, "vx::Quaternion", "vx::Quaternion *">;
using Matrix3Document = MathDocument<Matrix3, "vx::Matrix3", "vx::Matrix3 *">;
using Matrix4Document = MathDocument<Matrix4, "vx::Matrix4", "vx::Matrix4 *">;
using Matrix44Document = MathDocument<Matrix44, "vx::Matrix44", "vx::Matrix44 *">;
using MinMaxDocument = MathDocument<MinMax, "vx::MinMax", "vx::MinMax *">;
using OBBDocument = MathDocument<OBB, "vx::OBB", "vx::OBB *">;

template <FixedString Name, FixedString Engine, class D>
using Write = NamedFunctionOverloads<Name, Engine, Form<&D::Write>>;
template <FixedString Name, FixedString Engine, class D>
using Read = NamedFunctionOverloads<Name, Engine, Form<&D::Read>>;

using ModuleMembers = NamespaceMembers<Write<"WriteVector2", "TSerialize< vx::tVector2< float > >", Vector2Document>,
                                       Write<"WriteVector3", "TSerialize< vx::Vector3 >", Vector3Document>,
                                       Write<"WriteVector4", "TSerialize< vx::Vector4 >", Vector4Document>,
                                       Write<"WriteQuaternion", "TSerialize< vx::Quaternion >", QuaternionDocument>,
                                       Write<"WriteMatrix3", "TSerialize< vx::Matrix3 >", Matrix3Document>,
                                       Write<"WriteMatrix4", "TSerialize< vx::Matrix4 >", Matrix4Document>,
                                       Write<"WriteMatrix44", "TSerialize< vx::Matrix44 >", Matrix44Document>,
                                       Write<"WriteMinMax", "TSerialize< vx::MinMax >", MinMaxDocument>,
                                       Write<"WriteOBB", "TSerialize< vx::OBB >", OBBDocument>,
                                       Read<"ReadVector2", "TDeserialize< vx::tVector2< float > >", Vector2Document>,
                                       Read<"ReadVector3", "TDeserialize< vx::Vector3 >", Vector3Document>,
                                       Read<"ReadVector4", "TDeserialize< vx::Vector4 >", Vector4Document>,
                                       Read<"ReadQuaternion", "TDeserialize< vx::Quaternion >", QuaternionDocument>,
                                       Read<"ReadMatrix3", "TDeserialize< vx::Matrix3 >", Matrix3Document>,
                                       Read<"ReadMatrix4", "TDeserialize< vx::Matrix4 >", Matrix4Document>,
                                       Read<"ReadMatrix44", "TDeserialize< vx::Matrix44 >", Matrix44Document>,
                                       Read<"ReadMinMax", "TDeserialize< vx::MinMax >", MinMaxDocument>,
                                       Read<"ReadOBB", "TDeserialize< vx::OBB >", OBBDocument>>;

} // namespace

const NamespaceRecord math_document_functions{.name = "vx", .functions = ModuleMembers::functions};

} // namespace vx::binding
