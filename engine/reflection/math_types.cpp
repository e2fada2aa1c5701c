/*
 * Registers the colour, vector, matrix, quaternion, range and box types with their fields, then
 * two enumerations with named values. The field names given here are the ones documents carry,
 * since class serialization names values and scopes after fields and leaves out fields equal to
 * their default. Changing a name or a default therefore changes how existing documents read.
 * Matrices go through AddMatrixElements, which exposes each float of the flat array as a property
 * of its own.
 */
#include "engine/reflection/math_types.h"

#include "engine/reflection/type_registration.h"

namespace vx {

namespace {

// One float of a matrix's flat element array.
template <class M> struct MatrixElement {
	// Position in e, computed by AddMatrixElements as row * row_stride + column; Get and Set do
	// not check it.
	int index;

	float Get(const M &matrix) const { return matrix.e[index]; }
	void Set(M &matrix, const float &value) const { matrix.e[index] = value; }
};

// Element properties "mRC" of a matrix of that many rows, with rows of four floats when
// row_stride is 4; registered column by column, identity defaults.
template <class M> void AddMatrixElements(ClassRegistration<M> &&matrix, int rows, int columns, int row_stride) {
	for (int column = 0; column < columns; ++column) {
		for (int row = 0; row < rows; ++row) {
			// One digit for each index, so this holds for up to ten rows or columns. Row 1, column
			// 2 gives "m12", at index 1 * 4 + 2 = 6 with stride 4 and 5 with stride 3.
			const char name[] = {'m', char('0' + row), char('0' + column), 0};
			matrix.template AccessorProperty<float>(name, MatrixElement<M>{row * row_stride + column},
			                                        row == column ? 1.f : 0.f);
		}
	}
}

} // namespace

void RegisterMathTypes(TypeRegistry &registry) {
	RegisterType<BinaryBlob>(registry);

	ReflectValue<Color>(registry)
	    .Field("r", &Color::r)
	    .Field("g", &Color::g)
	    .Field("b", &Color::b)
	    .Field("a", &Color::a, 1.f);
	RegisterArrayType<Color>(registry);

	registry.AddAlias("vx::tVector2< float >",
	                  ReflectValue<Vector2>(registry).Field("x", &Vector2::x).Field("y", &Vector2::y));
	RegisterArrayType<Vector2>(registry);
	registry.AddAlias("vx::tVector2< int >",
	                  ReflectValue<iVector2>(registry).Field("x", &iVector2::x).Field("y", &iVector2::y));
	RegisterArrayType<iVector2>(registry);

	ReflectValue<Vector3>(registry)
	    .Field("x", &Vector3::x)
	    .Field("y", &Vector3::y)
	    .Field("z", &Vector3::z)
	    .Method("Normalized", &Vector3::Normalized);
	RegisterArrayType<Vector3>(registry);

	ReflectValue<Vector4>(registry)
	    .Field("x", &Vector4::x)
	    .Field("y", &Vector4::y)
	    .Field("z", &Vector4::z)
	    .Field("w", &Vector4::w, 1.f);
	RegisterArrayType<Vector4>(registry);

	AddMatrixElements(ReflectValue<Matrix3>(registry), 3, 3, 3);
	RegisterArrayType<Matrix3>(registry);
	// Three rows of four: the last element is m23 at 2 * 4 + 3 = 11, and the fourth column
	// defaults to 0, as row never equals column there.
	AddMatrixElements(ReflectValue<Matrix4>(registry), 3, 4, 4);
	RegisterArrayType<Matrix4>(registry);
	AddMatrixElements(ReflectValue<Matrix44>(registry), 4, 4, 4);
	RegisterArrayType<Matrix44>(registry);

	ReflectValue<Quaternion>(registry)
	    .Field("x", &Quaternion::x)
	    .Field("y", &Quaternion::y)
	    .Field("z", &Quaternion::z)
	    .Field("w", &Quaternion::w, 1.f);
	RegisterArrayType<Quaternion>(registry);

	ReflectValue<MinMax>(registry)
	    .Field("min", &MinMax::mn, Vector3(0, 0, 0))
	    .Field("max", &MinMax::mx, Vector3(0, 0, 0));

	// Listed position, rotation, scale, although scale lies before rotation in memory.
	ReflectValue<OBB>(registry)
	    .Field("position", &OBB::position, Vector3(0, 0, 0))
	    .Field("rotation", &OBB::rotation, Matrix3::Identity)
	    .Field("scale", &OBB::scale, Vector3(1, 1, 1));

	// The order of the names matters when two share a value: EnumTypeSerializer writes the first
	// match, so Default would be written only if no earlier name has its value.
	ReflectEnum<math::RotationOrder>(registry)
	    .Value("ZYX", math::RotationOrderZYX)
	    .Value("YZX", math::RotationOrderYZX)
	    .Value("ZXY", math::RotationOrderZXY)
	    .Value("XZY", math::RotationOrderXZY)
	    .Value("YXZ", math::RotationOrderYXZ)
	    .Value("XYZ", math::RotationOrderXYZ)
	    .Value("XY", math::RotationOrderXY)
	    .Value("Default", math::RotationOrder_Default);
	ReflectEnum<math::Axis>(registry)
	    .Value("AxisX", math::AxisX)
	    .Value("AxisY", math::AxisY)
	    .Value("AxisZ", math::AxisZ)
	    .Value("AxisNone", math::AxisNone);
}

} // namespace vx
