#pragma once

namespace vx {

class Type;

// Makes, destroys and copies values of one engine type for code that knows the type only at run
// time (type values, field access, container interfaces).
class ITypeFactory {
public:
	virtual ~ITypeFactory() = default;
	// New storage holding a default value (the engine type's default construction).
	virtual void *New() const = 0;
	// Destroys the value and frees its storage; null does nothing.
	virtual void Delete(void *value) const = 0;
	// Assigns the source value to the destination value with the engine type's assignment.
	virtual void Copy(void *destination, const void *source) const = 0;
};

// The factory of engine type T. Values are value-initialised, so plain numbers start at zero.
template <class T> class TypeFactory final : public ITypeFactory {
public:
	explicit TypeFactory(const Type *type = nullptr) : type_(type) {}

	void *New() const override { return new T(); }
	void Delete(void *value) const override { delete static_cast<T *>(value); }
	void Copy(void *destination, const void *source) const override {
		*static_cast<T *>(destination) = *static_cast<const T *>(source);
	}

	const Type *GetType() const { return type_; }

private:
	const Type *type_;
};

} // namespace vx
