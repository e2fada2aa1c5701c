/*
 * Enters the built-in scalars, the string and the none type into the caller's registry, and in a
 * separate second step the arrays of these types, none excepted.
 */
#include "engine/reflection/basic_types.h"

#include "engine/reflection/type_registration.h"

namespace vx {

void RegisterBasicTypes(TypeRegistry &registry) {
	RegisterType<bool>(registry);
	RegisterType<char>(registry);
	RegisterType<short>(registry);
	RegisterType<int>(registry);
	RegisterType<unsigned char>(registry);
	RegisterType<unsigned short>(registry);
	RegisterType<unsigned int>(registry);
	RegisterType<float>(registry);
	RegisterType<string>(registry);
	RegisterType<TypeNone>(registry);
}

// Each element type listed here has a ReflectedTypeName overload for its array in the header;
// TypeNone has no such overload.
void RegisterBasicArrayTypes(TypeRegistry &registry) {
	RegisterArrayType<bool>(registry);
	// The reflected name of this array is "vx::ByteArray", not "vx::array<char>".
	RegisterArrayType<char>(registry);
	RegisterArrayType<short>(registry);
	RegisterArrayType<int>(registry);
	RegisterArrayType<unsigned char>(registry);
	RegisterArrayType<unsigned short>(registry);
	RegisterArrayType<unsigned int>(registry);
	RegisterArrayType<float>(registry);
	RegisterArrayType<string>(registry);
}

} // namespace vx
