/*
 * Builds and queries the run-time description of a type. Registration calls fill the name-keyed
 * lists and hand over ownership of attached objects, finding base and field types through the
 * registry; lookups, casts and default checks then read that state. A cast first asks Inherits
 * whether a path exists, then moves the pointer one base at a time. Nothing here locks, so
 * registration must not overlap with other use of the same type.
 */
#include "engine/reflection/type.h"

#include "engine/foundation/string.h"
#include "engine/reflection/container_interface.h"
#include "engine/reflection/dictionary_interface.h"
#include "engine/reflection/enum_cast.h"
#include "engine/reflection/shared_ptr_accessor.h"
#include "engine/reflection/type_caster.h"
#include "engine/reflection/type_factory.h"
#include "engine/reflection/type_field.h"
#include "engine/reflection/type_method.h"
#include "engine/reflection/type_registry.h"
#include "engine/reflection/type_serializer.h"

#include <cstring>

namespace vx {

namespace {

// Attached objects: a new one replaces and destroys the current one; the same one again is kept.
template <class T> void Install(T *&slot, T *object) {
	// Without this check, installing the current object again would delete it and leave the slot
	// dangling.
	if (slot == object)
		return;
	delete slot;
	slot = object;
}

// Scans linearly and compares the text; a null name is looked up as the empty string.
template <class V> typename map<string, V>::const_iterator FindByName(const map<string, V> &names, const char *name) {
	for (auto it = names.begin(); it != names.end(); ++it) {
		const char *key = it->key.text();
		if (std::strcmp(key, text_or_empty(name)) == 0)
			return it;
	}
	return names.end();
}

} // namespace

Type::Type(TypeRegistry *registry, const char *name) : registry_(registry), name_(name) {}

// The registry and the base type are only referenced, so they stay; each deleted field takes its
// default and comparator with it.
Type::~Type() {
	for (auto &entry : fields_)
		delete entry.value;
	for (auto &entry : methods_)
		delete entry.value;
	delete factory_;
	delete base_.caster;
	delete accessor_;
	delete enum_cast_;
	delete serializer_;
	delete container_factory_;
	delete dictionary_factory_;
}

void Type::ReleaseDefaults() {
	for (auto &entry : fields_)
		entry.value->default_.Clear();
}

// Null matches no type, so the answer for it is false once the chain ends.
bool Type::Inherits(const Type *other) const {
	if (IsSame(other))
		return true;
	for (uint32_t i = 0; i < base_count_; ++i)
		if (GetBaseType(i)->Inherits(other))
			return true;
	return false;
}

TypeField *Type::GetField(const char *name) const {
	auto found = FindByName(fields_, name);
	return found != fields_.end() ? found->value : nullptr;
}

TypeField *Type::GetField(uint32_t index) const {
	return index < fields_.size() ? fields_.begin()[index].value : nullptr;
}

const char *Type::GetFieldName(uint32_t index) const {
	if (index >= fields_.size())
		return "";
	const char *name = fields_.begin()[index].key.c_str();
	return text_or_empty(name);
}

TypeMethod *Type::GetMethod(const char *name) const {
	auto found = FindByName(methods_, name);
	return found != methods_.end() ? found->value : nullptr;
}

ContainerReadInterface *Type::MakeContainerReadInterface(const void *container) const {
	return container_factory_ ? container_factory_->MakeReadInterface(container) : nullptr;
}

ContainerWriteInterface *Type::MakeContainerWriteInterface(void *container) const {
	return container_factory_ ? container_factory_->MakeWriteInterface(container) : nullptr;
}

DictionaryReadInterface *Type::MakeDictionaryReadInterface(const void *dictionary) const {
	return dictionary_factory_ ? dictionary_factory_->MakeReadInterface(dictionary) : nullptr;
}

DictionaryWriteInterface *Type::MakeDictionaryWriteInterface(void *dictionary) const {
	return dictionary_factory_ ? dictionary_factory_->MakeWriteInterface(dictionary) : nullptr;
}

template <typename Convert> void *Type::WalkBases(void *object, const Type *target, Convert convert) const {
	if (target == nullptr)
		return nullptr;
	if (IsSame(target))
		return object;
	// Past this check, every level short of the target has a base leading to it, which is what
	// lets the loop below end.
	if (!Inherits(target))
		return nullptr;
	// At each level the first base on the way to the target; its caster moves the pointer there.
	const Type *level = this;
	while (!level->IsSame(target)) {
		const BaseEntry *step = nullptr;
		for (uint32_t i = 0; i < level->base_count_ && step == nullptr; ++i)
			if (level->base_.type->Inherits(target))
				step = &level->base_;
		if (step == nullptr || step->caster == nullptr)
			return nullptr;
		// A caster knows a single step: for Circle over Shape over Object, Circle's caster runs
		// first and Shape's converts its result.
		object = convert(step->caster, object);
		level = step->type;
	}
	return object;
}

void *Type::Cast(void *object, const Type *target) const {
	return WalkBases(object, target, [](const TypeCaster *caster, void *p) { return caster->ToBase(p); });
}

const void *Type::Cast(const void *object, const Type *target) const {
	// Dropping const is only for sharing the walk, which computes an address; the result is const
	// again.
	return Cast(const_cast<void *>(object), target);
}

void *Type::CastForScript(void *object, const Type *target) const {
	return WalkBases(object, target, [](const TypeCaster *caster, void *p) { return caster->ToBaseForScript(p); });
}

// A type without fields counts as default, while a field without a comparator makes the answer
// false.
bool Type::IsDefault(const void *object) const {
	for (const auto &entry : fields_)
		if (!entry.value->IsDefault(object))
			return false;
	return true;
}

Type *Type::SetFactory(ITypeFactory *factory, uint64_t size) {
	Install(factory_, factory);
	size_ = size;
	return this;
}

Type *Type::SetBase(const char *base_name, TypeCaster *caster) {
	Type *base = registry_->GetType(base_name);
	// The old caster goes only when a different one arrives, since the same pointer is stored
	// again below.
	if (base_.caster != caster)
		delete base_.caster;
	base_.type = base;
	base_.caster = caster;
	base_count_ = 1;
	return this;
}

Type *Type::AddField(const char *name, TypeField *field) {
	if (field == nullptr)
		return this;
	// Resolved before the duplicate check, so even a rejected field can create its value type in
	// the registry.
	field->type_ = registry_->GetType(field->GetTypeName());
	if (FindByName(fields_, name) != fields_.end()) {
		// The caller gets no sign of this, so it must not use its field pointer after adding a
		// taken name.
		delete field;
		return this;
	}
	field->owner_ = this;
	fields_.push_back(FieldMap::entry{string(name), field});
	return this;
}

Type *Type::AddMethod(const char *name, TypeMethod *method) {
	if (method == nullptr)
		return this;
	if (FindByName(methods_, name) != methods_.end()) {
		delete method;
		return this;
	}
	methods_.push_back(MethodMap::entry{string(name), method});
	return this;
}

// The first value of a name stays: adding "Red" as 1 and then as 2 keeps 1. One entry is enough to
// make IsEnum true, which lets TypeField::Set take an int.
Type *Type::AddEnumValue(const char *name, unsigned int value) {
	if (FindByName(values_, name) == values_.end())
		values_.push_back(EnumMap::entry{string(name), value});
	return this;
}

Type *Type::SetEnumCast(EnumCast *cast) {
	Install(enum_cast_, cast);
	return this;
}

Type *Type::SetSerializer(TypeSerializer *serializer) {
	Install(serializer_, serializer);
	return this;
}

// With both an accessor and a factory, fields of this type also accept the pointee or an empty
// value in TypeField::Set.
Type *Type::SetSharedPtrAccessor(SharedPtrAccessor *accessor) {
	Install(accessor_, accessor);
	return this;
}

// Installing null destroys the current factory, and IsContainer turns false again.
Type *Type::SetContainerInterfaceFactory(ContainerInterfaceFactory *factory) {
	Install(container_factory_, factory);
	return this;
}

Type *Type::SetDictionaryInterfaceFactory(DictionaryInterfaceFactory *factory) {
	Install(dictionary_factory_, factory);
	return this;
}

} // namespace vx
