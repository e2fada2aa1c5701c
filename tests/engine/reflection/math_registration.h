#pragma once

// The registrations start-up runs before the math types, then the math types, on the process
// registry, once per test program.

#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/type_registry.h"

#include <mutex>

namespace vx::test {

inline void RegisterMathTypesOnce() {
	static std::once_flag once;
	std::call_once(once, [] {
		TypeRegistry &registry = GetTypeRegistry();
		RegisterBasicTypes(registry);
		RegisterBasicArrayTypes(registry);
		RegisterMathTypes(registry);
	});
}

} // namespace vx::test
