#pragma once

#include "engine/document/document_reader.h"
#include "engine/document/document_writer.h"
#include "engine/reflection/enum_storage.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_registry.h"
#include "engine/reflection/type_serializer.h"

#include <atomic>

namespace vx {

// Writes an enumeration as the name of its value and reads it back by name, so that documents
// say "YXZ" rather than 4. Where several names share a value the first registered one is
// written; reading matches names exactly (case-sensitive).
template <class E> class EnumTypeSerializer final : public TypeSerializer {
public:
	explicit EnumTypeSerializer(TypeRegistry *registry) : registry_(registry) {}

	bool Serialize(IDocumentWriter &writer, const void *object, const Type *type, SerializationContext *,
	               const char *name) override {
		const uint32_t value = ReadEnumStorage<E>(object);
		for (const auto &entry : type->GetValues())
			if (entry.value == value)
				return writer.WriteString(name, entry.key);
		return false;
	}

	bool Deserialize(IDocumentReader &reader, void *object, const Type *type, DeserializationContext *,
	                 const char *name) override {
		string text;
		if (!reader.ReadString(name, text))
			return false;
		for (const auto &entry : type->GetValues()) {
			if (entry.key == text) {
				WriteEnumStorage<E>(object, entry.value);
				return true;
			}
		}
		return false;
	}

	// The "vx::string" type, looked up once.
	const Type *GetSerializedType() const override {
		const Type *known = string_type_.load(std::memory_order_acquire);
		if (known == nullptr) {
			known = registry_->GetType(TypeNameOf<string>());
			string_type_.store(known, std::memory_order_release);
		}
		return known;
	}

private:
	TypeRegistry *registry_;
	mutable std::atomic<const Type *> string_type_{nullptr};
};

} // namespace vx
