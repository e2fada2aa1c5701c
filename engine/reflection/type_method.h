#pragma once

#include "engine/reflection/type_value.h"

#include <cstdint>

namespace vx {

class Type;

// A registered method, for introspection.
class TypeMethod {
public:
	explicit TypeMethod(const Type *return_type) : return_type_(return_type) {}
	virtual ~TypeMethod() = default;
	TypeMethod(const TypeMethod &) = delete;
	TypeMethod &operator=(const TypeMethod &) = delete;

	virtual uint32_t GetArgumentCount() const = 0;
	const Type *GetReturnType() const { return return_type_; }
	// Null when the index is not below the count.
	virtual const Type *GetArgumentType(uint32_t index) const = 0;
	// Runs the method on the object; the result goes to the output value when one is given. False,
	// with the output untouched, when the arguments do not fit.
	virtual bool Call(const void *object, uint32_t argument_count, const TypeValue *arguments,
	                  TypeValue *result) const = 0;

private:
	const Type *return_type_;
};

// A constant member function of C taking no argument and returning R.
template <class C, class R> class ClassConstMethod final : public TypeMethod {
public:
	using Function = R (C::*)() const;

	ClassConstMethod(const Type *return_type, Function function) : TypeMethod(return_type), function_(function) {}

	uint32_t GetArgumentCount() const override { return 0; }
	const Type *GetArgumentType(uint32_t) const override { return nullptr; }
	bool Call(const void *object, uint32_t argument_count, const TypeValue *, TypeValue *result) const override {
		if (argument_count != 0)
			return false;
		R value = (static_cast<const C *>(object)->*function_)();
		if (result != nullptr)
			result->Set(GetReturnType(), &value);
		return true;
	}

private:
	Function function_;
};

} // namespace vx
