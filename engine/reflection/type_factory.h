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

// The factory of an engine type, made for type T by TypeFactory::Of<T>. Values are
// value-initialised, so plain numbers start at zero.
//
// One class serves every type through three plain functions made for T, instead of a class per
// type with a table of virtual functions each: the program registers many types, and every such
// table would be data that the loader relocates at every start.
class TypeFactory final : public ITypeFactory {
public:
	template <class T> static TypeFactory *Of(const Type *type = nullptr) {
		return new TypeFactory(type, MakeValue<T>, DeleteValue<T>, CopyValue<T>);
	}

	void *New() const override { return make_(); }
	void Delete(void *value) const override { delete_(value); }
	void Copy(void *destination, const void *source) const override { copy_(destination, source); }

	const Type *GetType() const { return type_; }

private:
	using Maker = void *(*)();
	using Deleter = void (*)(void *);
	using Copier = void (*)(void *, const void *);

	TypeFactory(const Type *type, Maker make, Deleter destroy, Copier copy)
	    : type_(type), make_(make), delete_(destroy), copy_(copy) {}

	// Hidden, so that code takes their addresses directly rather than from relocated entries of
	// the global offset table.
	template <class T> [[gnu::visibility("hidden")]] static void *MakeValue() { return new T(); }
	template <class T> [[gnu::visibility("hidden")]] static void DeleteValue(void *value) {
		delete static_cast<T *>(value);
	}
	template <class T> [[gnu::visibility("hidden")]] static void CopyValue(void *destination, const void *source) {
		*static_cast<T *>(destination) = *static_cast<const T *>(source);
	}

	const Type *type_;
	Maker make_;
	Deleter delete_;
	Copier copy_;
};

} // namespace vx
