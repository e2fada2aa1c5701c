// The Lua class Matrix4. The element-wise operators and Set compute in the wrapper, in single
// precision; the transforms, decompositions and builders call the engine.
#include "binding/math/math_types.h"
#include "binding/math/matrix_index.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/errors.h"
#include "binding/runtime/table_conversion.h"
#include "binding/runtime/value_conversion.h"

#include <cstdint>

namespace vx::binding {
namespace {

using M = Matrix4;
using Order = math::RotationOrder;
using PointerArg = Vector3ArgOf<"vx::Vector3 const *">;

// Adds all 12 stored elements, which are four rows of three: row indices run to 3 and column
// indices to 2 in the accessors below. The sum is therefore element by element and does not chain
// two transforms, which is the work of Product.
M Add(const M &a, const M &b) {
	M sum;
	for (int i = 0; i < 12; ++i)
		sum.e[i] = a.e[i] + b.e[i];
	return sum;
}
// Multiplies all 12 elements by s, so a row of 1, 2, 3 times 2 becomes 2, 4, 6 and the fourth row
// is scaled too. This is not the same as SetScale or a product with a ScaleMatrix.
M Scale(const M &a, float s) {
	M product;
	for (int i = 0; i < 12; ++i)
		product.e[i] = a.e[i] * s;
	return product;
}
// Keeps the operands in script order, which matters because matrix products do not commute. __mul
// picks this form when the second operand converts to Matrix4 and Scale otherwise.
M Product(const M &a, const M &b) { return a * b; }
// Exact: a NaN element equals nothing.
bool Equal(const M &a, const M &b) {
	// Stops at the first mismatch. There is no tolerance, though 0 and -0 compare equal.
	for (int i = 0; i < 12; ++i)
		if (!(a.e[i] == b.e[i]))
			return false;
	return true;
}

// Returns the matrix by value, where the table constructor of Matrix3 returns a pointer from new;
// the constructor list accepts either kind of function.
M FromTable(const array<float> &values) { return M(values); }
void SetTable(M &m, const array<float> &values) { m.Set(values); }

// As in Matrix3, the vector setters are wrapped so that a table of numbers can stand in for a
// Vector3.
void SetX(M &m, Vector3Arg v) { m.SetX(v); }
void SetY(M &m, Vector3Arg v) { m.SetY(v); }
void SetZ(M &m, Vector3Arg v) { m.SetZ(v); }
void SetTranslation(M &m, Vector3Arg v) { m.SetTranslation(v); }
void SetScale(M &m, Vector3Arg v) { m.SetScale(v); }

// The three references are declared as outputs in the class below, and the engine fills them
// through their addresses. The matrix itself is const and stays unchanged.
void DecomposeMatrix(const M &m, Vector3 &position, Vector3 &scale, Matrix3 &rotation) {
	m.Decompose(&position, &scale, &rotation);
}
// Gives the rotation as angles in the requested order. The order has no default here, unlike in
// GetRotation, because its presence is what separates this form from DecomposeMatrix; with a
// default, a call without an order would fit both.
void DecomposeEuler(const M &m, Vector3 &position, Vector3 &scale, Vector3 &rotation, Order order) {
	m.Decompose(&position, &scale, &rotation, order);
}

// The script form carries one vector, so a count above 1 is taken as 1 (the engine would read and
// write that many vectors); 0 transforms nothing and gives the input back.
void Rotate(const M &m, Vector3 &result, PointerArg v, uint32_t count) {
	// Copying first gives the output a value on each path, including the one that skips the
	// engine. It also keeps input and output in separate objects, so the engine never reads a
	// vector it has already partly overwritten.
	result = v;
	// The count is unsigned and defaults to 1, so only an explicit 0 skips the call; a count of 5
	// still passes the constant 1.
	if (count > 0)
		m.Rotate(&result, &v, 1);
}

// The engine wants a pointer for up; the parameter is held by value, so the address stays valid
// until the call returns. LookAt below leaves the second argument out and so gets the engine's own
// default.
M LookAtUp(const M &m, Vector3Arg at, PointerArg up) { return m.LookAt(at, &up); }
M LookAt(const M &m, Vector3Arg at) { return m.LookAt(at); }

M TranslationMatrix(Vector3Arg t) { return M::TranslationMatrix(t); }
M ScaleMatrix(Vector3Arg s) { return M::ScaleMatrix(s); }
M RotationMatrix(Vector3Arg angles, Order order) { return M::RotationMatrix(angles, order); }
// TransformationMatrix has two forms with angles and two with a Matrix3, each with and without a
// scale. The argument count settles the scale, and the type of the second argument settles the
// rest: TransformationMatrix(p, {0, 1, 0}) reaches TransformEuler, while a Matrix3 in that place
// reaches TransformMatrix.
M TransformEulerScaled(Vector3Arg p, Vector3Arg angles, Vector3Arg scale) {
	return M::TransformationMatrix(p, angles, scale);
}
M TransformEuler(Vector3Arg p, Vector3Arg angles) { return M::TransformationMatrix(p, angles); }
M TransformMatrixScaled(Vector3Arg p, const Matrix3 &r, Vector3Arg scale) {
	return M::TransformationMatrix(p, r, scale);
}
M TransformMatrix(Vector3Arg p, const Matrix3 &r) { return M::TransformationMatrix(p, r); }

// The interface's spellings where they differ from the C++ declaration.
using Index = Spell<1, "uint">;
using ByMatrix3 = When<Converts<Matrix3>(2)>;

using Matrix4Class =
    Class<M,
          Constructors<Args<float, float, float, float, float, float, float, float, float, float, float, float>,
                       Form<&Construct<M, const Matrix3 &>, When<Converts<Matrix3>(1)>>,
                       Form<&FromTable, Otherwise, Spell<0, "vx::array< float > const &">>,
                       Form<&Construct<M, const M &>, When<Converts<M>(1)>>,
                       Args<>>,
          Operator<"__add", &Add>,
          Operators<"__mul", Form<&Product, When<Converts<M>(2)>>, Form<&Scale, Otherwise>>,
          Operator<"__eq", &Equal>,
          Overloads<"Set",
                    Form<Pick<void(float, float, float, float, float, float, float, float, float, float, float, float)>(
                        &M::Set)>,
                    Form<&SetTable, Spell<1, "vx::array< float > const &">>>,
          Method<"GetRow", &GetChecked<3, &M::GetRow>, Index>,
          Method<"SetRow", &SetChecked<3, &M::SetRow, Vector3Arg>, Index>,
          Method<"GetColumn", &GetChecked<2, &M::GetColumn>, Index>,
          Method<"SetColumn", &SetChecked<2, &M::SetColumn, Vector4Arg>, Index>,
          Method<"GetX", &M::GetX>,
          Method<"GetY", &M::GetY>,
          Method<"GetZ", &M::GetZ>,
          Method<"SetX", &SetX>,
          Method<"SetY", &SetY>,
          Method<"SetZ", &SetZ>,
          Method<"GetTranslation", &M::GetTranslation>,
          Method<"SetTranslation", &SetTranslation>,
          Method<"GetScale", &M::GetScale>,
          Method<"SetScale", &SetScale>,
          Method<"GetRotation", &M::GetRotation, Defaults<math::RotationOrder_Default>>,
          Method<"GetRotationMatrix", &M::GetRotationMatrix>,
          Overloads<"Decompose",
                    Form<&DecomposeMatrix,
                         Outs<1, 2, 3>,
                         Spell<1, "vx::Vector3 *">,
                         Spell<2, "vx::Vector3 *">,
                         Spell<3, "vx::Matrix3 *">>,
                    Form<&DecomposeEuler,
                         Outs<1, 2, 3>,
                         Spell<1, "vx::Vector3 *">,
                         Spell<2, "vx::Vector3 *">,
                         Spell<3, "vx::Vector3 *">>>,
          Method<"InversedFast", &M::InversedFast>,
          Method<"Orthonormalized", &M::Orthonormalized>,
          Method<"Rotate", &Rotate, Outs<1>, Spell<1, "vx::Vector3 *">, Spell<3, "uint">, Defaults<uint32_t(1)>>,
          Overloads<"LookAt", Form<&LookAtUp>, Form<&LookAt>>,
          Static<"TranslationMatrix", &TranslationMatrix>,
          Static<"ScaleMatrix", &ScaleMatrix>,
          Static<"RotationMatrix", &RotationMatrix, Defaults<math::RotationOrder_Default>>,
          StaticOverloads<"TransformationMatrix",
                          Form<&TransformEulerScaled, Otherwise>,
                          Form<&TransformEuler, Otherwise>,
                          Form<&TransformMatrixScaled, ByMatrix3>,
                          Form<&TransformMatrix, ByMatrix3>>,
          Static<"LerpAsOrthonormalBase", &M::LerpAsOrthonormalBase, Defaults<false>>,
          StaticValue<"Identity", &M::Identity>>;

} // namespace

// Binds the reference declared in math_types.h to the class's own record, so math_part.cpp can
// list the class without seeing its wrappers.
ClassRecord &matrix4_class = Matrix4Class::record;

} // namespace vx::binding
