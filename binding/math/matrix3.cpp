// The Lua class Matrix3. Vectors arrive as Vector3 objects or tables of three numbers; the
// element accessors refuse indices above 2 instead of reading past the matrix.
#include "binding/math/math_types.h"
#include "binding/math/matrix_index.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/errors.h"
#include "binding/runtime/table_conversion.h"
#include "binding/runtime/value_conversion.h"

namespace vx::binding {
namespace {

using M = Matrix3;
using Order = math::RotationOrder;
using UpArg = Vector3ArgOf<"vx::Vector3 const *">;

// Turns the argument wrapper into a plain Vector3 reference, so that calls to overloaded engine
// functions such as TranslationMatrix, which also takes a Vector2, resolve to the Vector3 version.
// The parameter is itself a reference: if the conversion yields a reference into the wrapper, a
// by-value copy would be gone by the time the caller used the result.
const Vector3 &Vec(const Vector3Arg &v) { return v; }

// Allocates with new and returns the raw pointer, so ownership passes to the caller, as in
// FromTable.
M *FromRows(Vector3Arg x, Vector3Arg y, Vector3Arg z) { return new M(Vec(x), Vec(y), Vec(z)); }
M *FromTable(const array<float> &values) { return new M(values); }

// Compares exactly, with no tolerance: elements 1 and 1.0000001 make two matrices unequal, while 0
// and -0 count as equal. A NaN element differs from everything, itself included, but Lua does not
// call __eq when both operands are the same object.
bool Equal(const M &a, const M &b) {
	for (int i = 0; i < 9; ++i)
		if (a.e[i] != b.e[i])
			return false;
	return true;
}
// The __mul operator comes here when the second operand is a table or exactly a Vector3. So m *
// {1, 2, 3} gives a vector, another Matrix3 gives a matrix, and m * 2 falls through to the form
// that takes a number.
Vector3 MulVector(const M &m, Vector3Arg v) { return m * Vec(v); }

void SetRows(M &m, Vector3Arg x, Vector3Arg y, Vector3Arg z) { m.Set(Vec(x), Vec(y), Vec(z)); }
// The setters need wrappers because a script may pass a table as the vector; the getters take no
// vector and are bound straight to the engine's methods.
void SetX(M &m, Vector3Arg v) { m.SetX(v); }
void SetY(M &m, Vector3Arg v) { m.SetY(v); }
void SetZ(M &m, Vector3Arg v) { m.SetZ(v); }
void SetTranslation(M &m, Vector3Arg v) { m.SetTranslation(v); }
void SetScale(M &m, Vector3Arg v) { m.SetScale(v); }

M Transposed(const M &m) { return m.Transposed(); }

M VectorMatrix(Vector3Arg v) { return M::VectorMatrix(v); }
M CrossProductMatrix(Vector3Arg v) { return M::CrossProductMatrix(v); }
// A script value that converts to Vector2 goes directly to the engine's two-component overload;
// other arguments arrive here. ScaleVector3 is reached in the same way.
M TranslationVector3(Vector3Arg t) { return M::TranslationMatrix(Vec(t)); }
M ScaleVector3(Vector3Arg s) { return M::ScaleMatrix(Vec(s)); }
// The engine takes the up vector by address. The cast yields the Vector3 first, and the by-value
// parameter keeps it alive for the length of the call.
M LookAtUp(Vector3Arg front, UpArg up) { return M::LookAt(front, &static_cast<const Vector3 &>(up)); }
M LookAtFront(Vector3Arg front) { return M::LookAt(front); }
// Serves calls with separate numbers, with z and the order optional: FromEuler(1, 2) arrives as 1,
// 2, 0 and the default order.
M FromAngles(float x, float y, float z, Order order) { return M::FromEuler(x, y, z, order); }
M FromAngle(float x) { return M::FromEuler(x); }
// A two-argument call could mean two angles or a vector and an order. The type of the first
// argument decides: a table or a Vector3 comes here, anything else goes to FromAngles.
M FromVectorOrder(Vector3Arg angles, Order order) { return M::FromEuler(Vec(angles), order); }
M FromVector(Vector3Arg angles) { return M::FromEuler(Vec(angles)); }

using Index = Spell<1, "uint">;
using OrderText = Spell<1, "vx::math::RotationOrder">;
using Vector2Text = Spell<0, "vx::Vector2 const &">;
// Named values for the default lists. The nine-number constructor defaults to 1, 0, 0, 0, 1, 0, 0,
// 0, 1, so Matrix3(2) passes 2, 0, 0, 0, 1, 0, 0, 0, 1 and the rest of the diagonal stays 1.
constexpr float kZero = 0.f;
constexpr float kOne = 1.f;

// One argument: a Matrix4 (its rotation block), a Matrix3, a number or a table; three arguments:
// numbers, or else three rows.
using Matrix3Class = Class<
    M,
    Constructors<Form<&Construct<M, float, float, float, float, float, float, float, float, float>,
                      Defaults<kOne, kZero, kZero, kZero, kOne, kZero, kZero, kZero, kOne>,
                      When<NumbersFrom(1)>>,
                 Form<&Construct<M, const Matrix4 &>, When<Converts<Matrix4>(1)>>,
                 Form<&FromRows, Otherwise>,
                 Form<&FromTable, Spell<0, "vx::array< float > const &">, Otherwise>,
                 Form<&Construct<M, const M &>, When<Converts<M>(1)>>>,
    Operator<"__eq", &Equal>,
    Operator<"__add", (&M::operator+)>,
    Operator<"__sub", Pick<M(const M &) const>(&M::operator-)>,
    Operators<"__mul",
              Form<&MulVector, When<TableOrExactly<Vector3>(2)>>,
              Form<Pick<M(const M &) const>(&M::operator*), When<Converts<M>(2)>>,
              Form<Pick<M(float) const>(&M::operator*), Spell<1, "float const">, Otherwise>>,
    Operator<"__div", (&M::operator/), Spell<1, "float const">>,
    Overloads<"Set",
              Form<Pick<void(float, float, float, float, float, float, float, float, float)>(&M::Set)>,
              Form<&SetRows>,
              Form<Pick<void(const array<float> &)>(&M::Set), Spell<1, "vx::array< float > const &">>>,
    Method<"GetX", &M::GetX>,
    Method<"GetY", &M::GetY>,
    Method<"GetZ", &M::GetZ>,
    Method<"SetX", &SetX>,
    Method<"SetY", &SetY>,
    Method<"SetZ", &SetZ>,
    Method<"GetRow", &GetChecked<2, &M::GetRow>, Index>,
    Method<"SetRow", &SetChecked<2, &M::SetRow, Vector3Arg>, Index>,
    Method<"GetColumn", &GetChecked<2, &M::GetColumn>, Index>,
    Method<"SetColumn", &SetChecked<2, &M::SetColumn, Vector3Arg>, Index>,
    Method<"GetTranslation", &M::GetTranslation>,
    Method<"SetTranslation", &SetTranslation>,
    Method<"GetScale", &M::GetScale>,
    Method<"SetScale", &SetScale>,
    Method<"Det", &M::Det>,
    Method<"Inverse", &M::Inverse>,
    Method<"Transposed", &Transposed>,
    Method<"Normalized", &M::Normalized>,
    Method<"Orthonormalized", &M::Orthonormalized>,
    Method<"ToEuler", &M::ToEuler, OrderText, Defaults<math::RotationOrder_Default>>,
    StaticValue<"Identity", &M::Identity>,
    Static<"VectorMatrix", &VectorMatrix>,
    Static<"CrossProductMatrix", &CrossProductMatrix>,
    Static<"RotationMatrixXAxis", &M::RotationMatrixXAxis>,
    Static<"RotationMatrixYAxis", &M::RotationMatrixYAxis>,
    Static<"RotationMatrixZAxis", &M::RotationMatrixZAxis>,
    Static<"RotationMatrix2D", &M::RotationMatrix2D, Spell<1, "vx::Vector2 const &">>,
    StaticOverloads<"TranslationMatrix",
                    Form<Pick<M(const Vector2 &)>(&M::TranslationMatrix), Vector2Text, When<Converts<Vector2>(1)>>,
                    Form<&TranslationVector3, Otherwise>>,
    StaticOverloads<"ScaleMatrix",
                    Form<Pick<M(const Vector2 &)>(&M::ScaleMatrix), Vector2Text, When<Converts<Vector2>(1)>>,
                    Form<&ScaleVector3, Otherwise>>,
    StaticOverloads<"LookAt", Form<&LookAtUp>, Form<&LookAtFront>>,
    StaticOverloads<
        "FromEuler",
        Form<&FromAngles, Spell<3, "vx::math::RotationOrder">, Defaults<kZero, math::RotationOrder_Default>, Otherwise>,
        Form<&FromAngle, Defaults<kZero>, When<IsNumber(1)>>,
        Form<&FromVectorOrder, OrderText, When<TableOrExactly<Vector3>(1)>>,
        Form<&FromVector, Otherwise>>>;

} // namespace

// The one name here with external linkage; the wrappers and the class type above stay private to
// the unnamed namespace.
ClassRecord &matrix3_class = Matrix3Class::record;

} // namespace vx::binding
