#include "engine/reflection/serialization.h"

#include "engine/document/document_reader.h"
#include "engine/document/document_writer.h"
#include "engine/reflection/container_interface.h"
#include "engine/reflection/dictionary_interface.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_field.h"
#include "engine/reflection/type_serializer.h"
#include "engine/reflection/type_value.h"

#include <climits>
#include <cstring>
#include <memory>

namespace vx {

namespace {

constexpr const char *kSlot = "slot";
constexpr const char *kElementValue = "value";

enum class BasicKind { None, Bool, Char, Short, Int, UnsignedChar, UnsignedShort, UnsignedInt, Float, String };

const char *Text(const string &text) { return text.text(); }

// Basic types are known by their registered name, never by its hash alone: two names can share a
// hash, and a class taken for a number would be read and written with the wrong layout.
BasicKind BasicKindOf(const Type *type) {
	static const struct {
		const char *name;
		BasicKind kind;
	} kinds[] = {
	    {"bool", BasicKind::Bool},
	    {"char", BasicKind::Char},
	    {"short", BasicKind::Short},
	    {"int", BasicKind::Int},
	    {"unsigned char", BasicKind::UnsignedChar},
	    {"unsigned short", BasicKind::UnsignedShort},
	    {"unsigned int", BasicKind::UnsignedInt},
	    {"float", BasicKind::Float},
	    {"vx::string", BasicKind::String},
	};
	if (type == nullptr)
		return BasicKind::None;
	const char *name = type->GetName();
	for (const auto &entry : kinds)
		if (std::strcmp(name, entry.name) == 0)
			return entry.kind;
	return BasicKind::None;
}

// The type a value has in documents: its serializer's value type (null when the serializer
// writes scopes) or its own type.
const Type *EffectiveType(const Type *type) {
	if (type != nullptr && type->GetSerializer() != nullptr)
		return type->GetSerializer()->GetSerializedType();
	return type;
}

const Type *EffectiveType(const TypeField *field) { return EffectiveType(field->GetType()); }

bool IsWrittenAsValue(const TypeField *field) { return BasicKindOf(EffectiveType(field)) != BasicKind::None; }

// Keeps {type, object} on the context's stack for the length of one call.
template <class Context, class P> class StackEntry {
public:
	StackEntry(Context *context, const Type *type, P object) : context_(context) {
		if (context_ != nullptr)
			context_->stack.push_back({type, object});
	}
	~StackEntry() {
		if (context_ != nullptr && !context_->stack.empty())
			context_->stack.erase(context_->stack.size() - 1);
	}
	StackEntry(const StackEntry &) = delete;
	StackEntry &operator=(const StackEntry &) = delete;

private:
	Context *context_;
};

// True when the object, viewed as the type, and every base of it are at their defaults.
bool IsEntirelyDefault(const Type *type, const void *object) {
	if (!type->IsDefault(object))
		return false;
	for (uint32_t i = 0; i < type->GetBaseTypeCount(); ++i) {
		const Type *base = type->GetBaseType(i);
		const void *part = type->Cast(object, base);
		if (part == nullptr || !IsEntirelyDefault(base, part))
			return false;
	}
	return true;
}

bool WriteBasic(IDocumentWriter &writer, const void *object, BasicKind kind, const char *name) {
	if (name == nullptr)
		return false;
	switch (kind) {
	case BasicKind::Bool: return writer.WriteBool(name, *static_cast<const bool *>(object));
	case BasicKind::Char: return writer.WriteInt(name, *static_cast<const signed char *>(object));
	case BasicKind::Short: return writer.WriteInt(name, *static_cast<const short *>(object));
	case BasicKind::Int: return writer.WriteInt(name, *static_cast<const int *>(object));
	case BasicKind::UnsignedChar: return writer.WriteUnsignedInt(name, *static_cast<const unsigned char *>(object));
	case BasicKind::UnsignedShort: return writer.WriteUnsignedInt(name, *static_cast<const unsigned short *>(object));
	case BasicKind::UnsignedInt: return writer.WriteUnsignedInt(name, *static_cast<const unsigned int *>(object));
	case BasicKind::Float: return writer.WriteFloat(name, *static_cast<const float *>(object));
	case BasicKind::String: return writer.WriteString(name, *static_cast<const string *>(object));
	case BasicKind::None: break;
	}
	return false;
}

// Reads an int of the range [low, high] and stores it as a T.
template <class T> bool ReadSigned(IDocumentReader &reader, const char *name, void *object, int low, int high) {
	int value = 0;
	if (!reader.ReadInt(name, value) || value < low || value > high)
		return false;
	*static_cast<T *>(object) = static_cast<T>(value);
	return true;
}

template <class T> bool ReadUnsigned(IDocumentReader &reader, const char *name, void *object, unsigned int high) {
	unsigned int value = 0;
	if (!reader.ReadUnsignedInt(name, value) || value > high)
		return false;
	*static_cast<T *>(object) = static_cast<T>(value);
	return true;
}

bool ReadBasic(IDocumentReader &reader, void *object, BasicKind kind, const char *name) {
	if (name == nullptr)
		return false;
	switch (kind) {
	case BasicKind::Bool: {
		bool value = false;
		if (!reader.ReadBool(name, value))
			return false;
		*static_cast<bool *>(object) = value;
		return true;
	}
	case BasicKind::Char: return ReadSigned<signed char>(reader, name, object, SCHAR_MIN, SCHAR_MAX);
	case BasicKind::Short: return ReadSigned<short>(reader, name, object, SHRT_MIN, SHRT_MAX);
	case BasicKind::Int: return ReadSigned<int>(reader, name, object, INT_MIN, INT_MAX);
	case BasicKind::UnsignedChar: return ReadUnsigned<unsigned char>(reader, name, object, UCHAR_MAX);
	case BasicKind::UnsignedShort: return ReadUnsigned<unsigned short>(reader, name, object, USHRT_MAX);
	case BasicKind::UnsignedInt: return ReadUnsigned<unsigned int>(reader, name, object, UINT_MAX);
	case BasicKind::Float: {
		float value = 0;
		if (!reader.ReadFloat(name, value))
			return false;
		*static_cast<float *>(object) = value;
		return true;
	}
	case BasicKind::String: {
		string value;
		if (!reader.ReadString(name, value))
			return false;
		*static_cast<string *>(object) = value;
		return true;
	}
	case BasicKind::None: break;
	}
	return false;
}

bool SerializeContainer(IDocumentWriter &writer, const void *object, const Type *type, SerializationContext *context) {
	std::unique_ptr<ContainerReadInterface> elements(type->MakeContainerReadInterface(object));
	if (!elements)
		return true;
	const Type *element_type = elements->GetWrappedType();
	for (uint32_t i = 0; i < elements->GetSize(); ++i) {
		if (!writer.EnterScope(kSlot))
			return false;
		const bool written = Serialize(writer, elements->GetPtr(i), element_type, context, kElementValue);
		writer.ExitScope();
		if (!written)
			return false;
	}
	return true;
}

bool SerializeDictionary(IDocumentWriter &writer, const void *object, const Type *type, SerializationContext *context) {
	std::unique_ptr<DictionaryReadInterface> entries(type->MakeDictionaryReadInterface(object));
	if (!entries)
		return true;
	const Type *value_type = entries->GetWrappedType();
	for (uint32_t i = 0; i < entries->GetSize(); ++i) {
		const string key = entries->GetKey(i);
		const TypeValue value = entries->GetValue(key);
		if (entries->SkipOnWrite(value))
			continue;
		if (!writer.EnterScope(Text(key)))
			return false;
		const bool written = Serialize(writer, value.GetData(), value_type, context, kElementValue);
		writer.ExitScope();
		if (!written)
			return false;
	}
	return true;
}

bool SerializeClass(IDocumentWriter &writer, const void *object, const Type *type, SerializationContext *context) {
	for (uint32_t i = 0; i < type->GetBaseTypeCount(); ++i) {
		const Type *base = type->GetBaseType(i);
		const void *part = type->Cast(object, base);
		if (part == nullptr)
			return false;
		if (IsEntirelyDefault(base, part))
			continue;
		if (!writer.EnterScope(base->GetName()))
			return false;
		const bool written = Serialize(writer, part, base, context, nullptr);
		writer.ExitScope();
		if (!written)
			return false;
	}

	for (uint32_t i = 0; i < type->GetFieldCount(); ++i) {
		const TypeField *field = type->GetField(i);
		if (field->IsDefault(object))
			continue;
		const char *name = type->GetFieldName(i);
		// A property has no address: its value is copied out.
		TypeValue copy;
		const void *value = field->GetConstPtr(object);
		if (value == nullptr) {
			copy = field->Get(object);
			value = copy.GetData();
		}
		if (IsWrittenAsValue(field)) {
			if (!Serialize(writer, value, field->GetType(), context, name))
				return false;
			continue;
		}
		if (!writer.EnterScope(name))
			return false;
		const bool written = Serialize(writer, value, field->GetType(), context, name);
		writer.ExitScope();
		if (!written)
			return false;
	}
	return true;
}

bool DeserializeContainer(IDocumentReader &reader, void *object, const Type *type, DeserializationContext *context) {
	std::unique_ptr<ContainerWriteInterface> elements(type->MakeContainerWriteInterface(object));
	if (!elements)
		return true;
	const unsigned int count = reader.GetChildCount(kSlot);
	if (!elements->Reserve(count))
		return false;
	// Reserve may keep elements the container held before (an array keeps a block slightly too
	// large, a list appends): the container is then not the document's image.
	bool complete = true;
	std::unique_ptr<ContainerReadInterface> view(type->MakeContainerReadInterface(object));
	if (view && view->GetSize() != count)
		complete = false;
	if (count == 0 || !reader.EnterFirstChild())
		return complete;
	const Type *element_type = elements->GetWrappedType();
	uint32_t index = 0;
	do {
		if (std::strcmp(Text(reader.GetScopeName()), kSlot) != 0)
			continue;
		if (!Deserialize(reader, elements->GetPtr(index++), element_type, context, kElementValue))
			complete = false;
	} while (reader.EnterSibling());
	return complete;
}

bool DeserializeDictionary(IDocumentReader &reader, void *object, const Type *type, DeserializationContext *context) {
	std::unique_ptr<DictionaryWriteInterface> entries(type->MakeDictionaryWriteInterface(object));
	if (!entries)
		return true;
	entries->Clear();
	if (!reader.EnterFirstChild())
		return true;
	const Type *value_type = entries->GetWrappedType();
	do {
		TypeValue value(value_type, nullptr);
		const bool read = Deserialize(reader, value.GetData(), value_type, context, kElementValue);
		if (!read || !entries->Set(reader.GetScopeName(), value)) {
			reader.ExitScope();
			return false;
		}
	} while (reader.EnterSibling());
	return true;
}

// Reads one field; a field that cannot be read falls back to its default when it has one.
bool ReadField(IDocumentReader &reader, void *object, const TypeField *field, DeserializationContext *context,
               const char *name) {
	TypeValue temporary;
	void *value = field->GetPtr(object);
	if (value == nullptr) {
		temporary = TypeValue(field->GetType(), nullptr);
		value = temporary.GetData();
	}
	if (Deserialize(reader, value, field->GetType(), context, name)) {
		if (!temporary.IsEmpty())
			field->Set(object, temporary.GetData());
		return true;
	}
	if (field->HasDefault())
		return field->Set(object, field->GetDefault());
	return false;
}

const Type *FindBase(const Type *type, const char *name) {
	for (uint32_t i = 0; i < type->GetBaseTypeCount(); ++i)
		if (std::strcmp(type->GetBaseType(i)->GetName(), name) == 0)
			return type->GetBaseType(i);
	return nullptr;
}

bool DeserializeClass(IDocumentReader &reader, void *object, const Type *type, DeserializationContext *context) {
	bool complete = true;
	for (uint32_t i = 0; i < type->GetFieldCount(); ++i) {
		const TypeField *field = type->GetField(i);
		const char *name = type->GetFieldName(i);
		if (IsWrittenAsValue(field) && !ReadField(reader, object, field, context, name) &&
		    !(context && context->keep_missing_values && !reader.HasValue(name)))
			complete = false;
	}

	if (!reader.EnterFirstChild())
		return complete;
	do {
		const string scope = reader.GetScopeName();
		const char *name = Text(scope);
		if (const TypeField *field = type->GetField(name)) {
			if (!ReadField(reader, object, field, context, name))
				complete = false;
		} else if (const Type *base = FindBase(type, name)) {
			void *part = type->Cast(object, base);
			if (part == nullptr || !Deserialize(reader, part, base, context, nullptr)) {
				reader.ExitScope();
				return false;
			}
		}
	} while (reader.EnterSibling());
	return complete;
}

} // namespace

bool IsSerializedAsValue(const Type *type) { return BasicKindOf(EffectiveType(type)) != BasicKind::None; }

bool Serialize(IDocumentWriter &writer, const void *object, const Type *type, SerializationContext *context,
               const char *name) {
	if (object == nullptr || type == nullptr)
		return false;
	StackEntry<SerializationContext, const void *> entry(context, type, object);
	if (TypeSerializer *serializer = type->GetSerializer())
		return serializer->Serialize(writer, object, type, context, name);
	if (type->IsContainer())
		return SerializeContainer(writer, object, type, context);
	if (type->IsDictionary())
		return SerializeDictionary(writer, object, type, context);
	const BasicKind kind = BasicKindOf(type);
	if (kind != BasicKind::None)
		return WriteBasic(writer, object, kind, name);
	return SerializeClass(writer, object, type, context);
}

namespace {

// The reads by kind of type, for a type without a serializer of its own.
[[gnu::noinline]] bool DeserializeByKind(IDocumentReader &reader, void *object, const Type *type,
                                         DeserializationContext *context, const char *name) {
	if (type->IsContainer())
		return DeserializeContainer(reader, object, type, context);
	if (type->IsDictionary())
		return DeserializeDictionary(reader, object, type, context);
	const BasicKind kind = BasicKindOf(type);
	if (kind != BasicKind::None)
		return ReadBasic(reader, object, kind, name);
	return DeserializeClass(reader, object, type, context);
}

bool DeserializeAs(IDocumentReader &reader, void *object, const Type *type, DeserializationContext *context,
                   const char *name) {
	if (TypeSerializer *serializer = type->GetSerializer())
		return serializer->Deserialize(reader, object, type, context, name);
	return DeserializeByKind(reader, object, type, context, name);
}

[[gnu::noinline]] bool DeserializeInContext(IDocumentReader &reader, void *object, const Type *type,
                                            DeserializationContext *context, const char *name) {
	StackEntry<DeserializationContext, void *> entry(context, type, object);
	return DeserializeAs(reader, object, type, context, name);
}

} // namespace

bool Deserialize(IDocumentReader &reader, void *object, const Type *type, DeserializationContext *context,
                 const char *name) {
	if (object == nullptr || type == nullptr)
		return false;
	if (context != nullptr)
		return DeserializeInContext(reader, object, type, context, name);
	// Without a context there is no stack to keep: the read is the last call, with nothing left to
	// undo after it.
	return DeserializeAs(reader, object, type, nullptr, name);
}

} // namespace vx
