#pragma once

// Type values of plain C++ values, and back, for the script tests.

#include "engine/reflection/type_registry.h"
#include "engine/reflection/type_value.h"

#include <string>

namespace vx::test {

template <class T> TypeValue Value(T value) { return TypeValue(TypeOf<T>(), &value); }

// The int held, or -999 when the value holds no int.
inline int IntOf(const TypeValue &value) {
	return !value.IsEmpty() && value.GetType() == TypeOf<int>() ? *value.Get<int>() : -999;
}

// Nil read from a machine: no value, or the type of nothing.
inline bool IsNil(const TypeValue &value) { return value.IsEmpty() || value.GetType() == TypeOf<TypeNone>(); }

} // namespace vx::test
