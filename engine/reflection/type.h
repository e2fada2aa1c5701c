#pragma once

#include "engine/foundation/map.h"
#include "engine/foundation/string.h"

#include <cstdint>

namespace vx {

class TypeRegistry;
class ITypeFactory;
class TypeField;
class TypeMethod;
class SharedPtrAccessor;
class EnumCast;
class TypeSerializer;
class ContainerInterfaceFactory;
class ContainerReadInterface;
class ContainerWriteInterface;
class DictionaryInterfaceFactory;
class DictionaryReadInterface;
class DictionaryWriteInterface;

// The run-time description of one engine type: how to make, copy and compare its values, its base
// with the pointer conversion to it, its fields and methods, its enumeration values and the
// objects other code attaches to it (serializer, container interfaces...). Types are made only by
// their registry and live as long as it does; the attached objects are owned by the type.
//
// Identity: two types are the same exactly when they are the same object. The registry holds one
// object per name (aliases point at it), so this is also name identity, without the hash
// collisions of comparing name hashes.
class Type {
public:
	class TypeCaster;
	template <class Derived, class Base> class ConcreteTypeCaster;

	using EnumMap = map<string, unsigned int>;
	using FieldMap = map<string, TypeField *>;
	using MethodMap = map<string, TypeMethod *>;

	Type(const Type &) = delete;
	Type &operator=(const Type &) = delete;

	TypeRegistry *GetRegistry() const { return registry_; }
	const char *GetName() const { return name_.c_str(); }
	uint64_t GetSize() const { return size_; }
	ITypeFactory *GetFactory() const { return factory_; }

	uint32_t GetBaseTypeCount() const { return base_count_; }
	// Null when the index is not below the count.
	Type *GetBaseType(uint32_t index) const { return index < base_count_ ? base_.type : nullptr; }
	TypeCaster *GetBaseCaster(uint32_t index) const { return index < base_count_ ? base_.caster : nullptr; }

	bool IsSame(const Type *other) const { return other == this; }
	bool operator==(const Type &other) const { return IsSame(&other); }
	// True when this type is that type or derives from it (depth first over the bases).
	bool Inherits(const Type *other) const;

	uint32_t GetFieldCount() const { return fields_.size(); }
	TypeField *GetField(const char *name) const;
	TypeField *GetField(uint32_t index) const;
	// "" when the index is not below the count.
	const char *GetFieldName(uint32_t index) const;
	const FieldMap &GetFields() const { return fields_; }

	uint32_t GetMethodCount() const { return methods_.size(); }
	TypeMethod *GetMethod(const char *name) const;
	const MethodMap &GetMethods() const { return methods_; }

	bool IsEnum() const { return values_.size() != 0; }
	const EnumMap &GetValues() const { return values_; }
	EnumCast *GetEnumCast() const { return enum_cast_; }

	TypeSerializer *GetSerializer() const { return serializer_; }
	SharedPtrAccessor *GetSharedPtrAccessor() const { return accessor_; }

	bool IsContainer() const { return container_factory_ != nullptr; }
	ContainerInterfaceFactory *GetContainerInterfaceFactory() const { return container_factory_; }
	// A new interface over that container, owned by the caller; null without a container factory.
	ContainerReadInterface *MakeContainerReadInterface(const void *container) const;
	ContainerWriteInterface *MakeContainerWriteInterface(void *container) const;

	bool IsDictionary() const { return dictionary_factory_ != nullptr; }
	DictionaryInterfaceFactory *GetDictionaryInterfaceFactory() const { return dictionary_factory_; }
	DictionaryReadInterface *MakeDictionaryReadInterface(const void *dictionary) const;
	DictionaryWriteInterface *MakeDictionaryWriteInterface(void *dictionary) const;

	// The part of an object of this type that is of the target type: the object itself for this
	// type, null when the target is not one of its bases. Casts walk the base chain and apply each
	// level's caster, most derived first.
	void *Cast(void *object, const Type *target) const;
	const void *Cast(const void *object, const Type *target) const;
	// The same walk through the casters' script-side conversion, for the Lua binding.
	void *CastForScript(void *object, const Type *target) const;

	// True when every field of this type (not of its bases) is at its registered default.
	bool IsDefault(const void *object) const;

	// Registration. Each call returns the type so that calls chain. Installing an attached object
	// destroys the one it replaces (installing the same object again does nothing).
	Type *SetFactory(ITypeFactory *factory, uint64_t size);
	// The base list becomes exactly this base (got by name, created empty when not registered yet).
	Type *SetBase(const char *base_name, TypeCaster *caster);
	// Resolves the field's value type by name, then appends it unless the name is taken; a field
	// that is not added is destroyed (the first one of a name stays).
	Type *AddField(const char *name, TypeField *field);
	// Appends the method unless the name is taken; a method that is not added is destroyed.
	Type *AddMethod(const char *name, TypeMethod *method);
	// Appends the value name unless it is taken; several names may share one value.
	Type *AddEnumValue(const char *name, unsigned int value);
	Type *SetEnumCast(EnumCast *cast);
	Type *SetSerializer(TypeSerializer *serializer);
	Type *SetSharedPtrAccessor(SharedPtrAccessor *accessor);
	Type *SetContainerInterfaceFactory(ContainerInterfaceFactory *factory);
	Type *SetDictionaryInterfaceFactory(DictionaryInterfaceFactory *factory);

private:
	friend class TypeRegistry;

	struct BaseEntry {
		Type *type = nullptr;
		TypeCaster *caster = nullptr;
	};

	Type(TypeRegistry *registry, const char *name);
	~Type();
	// Field defaults are values of other types: they go before any type of the registry does.
	void ReleaseDefaults();

	template <typename Convert> void *WalkBases(void *object, const Type *target, Convert convert) const;

	TypeRegistry *registry_;
	ITypeFactory *factory_ = nullptr;
	string name_;
	uint64_t size_ = 0;
	uint32_t base_count_ = 0;
	BaseEntry base_;
	SharedPtrAccessor *accessor_ = nullptr;
	FieldMap fields_;
	// Few types have methods or enumeration values: their lists take no block until one is added.
	MethodMap methods_{with_capacity, 0};
	EnumMap values_{with_capacity, 0};
	EnumCast *enum_cast_ = nullptr;
	TypeSerializer *serializer_ = nullptr;
	ContainerInterfaceFactory *container_factory_ = nullptr;
	DictionaryInterfaceFactory *dictionary_factory_ = nullptr;
};

} // namespace vx
