#pragma once

namespace vx {

class Type;
class shared_object;

// A value of any registered type together with its type. It either owns a private copy made by the
// type's factory, or, for engine objects derived from vx::shared_object, holds one reference to
// the object itself (the data is then the object's own address).
class TypeValue {
public:
	TypeValue() = default;
	TypeValue(const Type *type, const void *source) { Set(type, source); }
	TypeValue(const TypeValue &other) { Set(other.type_, other.data_); }
	TypeValue(TypeValue &&other) noexcept;
	~TypeValue() { Clear(); }

	TypeValue &operator=(const TypeValue &other);
	TypeValue &operator=(TypeValue &&other) noexcept;

	// Replaces the held value: a copy of the source made by the type's factory (a default value
	// when the source is null), or one reference to a shared object (a typed value holding nothing
	// when the source is null). A null type, or a type that can hold no value (no factory and not a
	// shared object), gives the empty value. The source may be this value's own data.
	void Set(const Type *type, const void *source);
	// Releases the held value and empties it.
	void Clear();

	const Type *GetType() const { return type_; }
	void *GetData() const { return data_; }
	// The held object's shared-object part, or null.
	shared_object *GetOwner() const { return owner_; }
	bool IsEmpty() const { return type_ == nullptr; }

	// The data as a T. Unchecked: compare GetType with TypeOf<T>() first.
	template <class T> T *Get() const { return static_cast<T *>(data_); }

private:
	shared_object *owner_ = nullptr;
	const Type *type_ = nullptr;
	void *data_ = nullptr;
};

} // namespace vx
