/*
 * Walks a value by its reflected type and writes it to a document or reads it back. Serialize and
 * Deserialize choose one path per value, in the same order: the type's own serializer, container,
 * dictionary, basic value, class. The container, dictionary and class paths call them again for
 * their parts, so nesting in the object becomes nesting of scopes. Basic values are stored by name
 * in the current scope. The optional context carries a stack of the objects being processed.
 * Writing stops at the first failure, while reading goes on past failed elements and fields and
 * reports an incomplete result.
 */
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

// Part of the document format, shared by both directions. A container of the ints 3 and 5 becomes
// two scopes "slot", each holding a "value"; dictionary entries use "value" as well, inside a
// scope named after the key.
constexpr const char *kSlot = "slot";
constexpr const char *kElementValue = "value";

enum class BasicKind { None, Bool, Char, Short, Int, UnsignedChar, UnsignedShort, UnsignedInt, Float, String };

const char *Text(const string &text) { return text.text(); }

// Basic types are known by their registered name, never by its hash alone: two names can share a
// hash, and a class taken for a number would be read and written with the wrong layout. The first
// letter picks the one name to compare with, since every value of a document asks this.
BasicKind BasicKindOf(const Type *type) {
	if (type == nullptr)
		return BasicKind::None;
	const char *name = type->GetName();
	// A loop the compiler keeps inline: most names differ from the basic one within a few bytes.
	auto is = [name](const char *basic, BasicKind kind) {
		// Equal only if both end together: a name such as "int64" still has its '6' when "int"
		// runs out and gives None, and a shorter name stops at its own terminator.
		const char *at = name;
		for (; *basic != 0; ++at, ++basic)
			if (*at != *basic)
				return BasicKind::None;
		return *at == 0 ? kind : BasicKind::None;
	};
	switch (name[0]) {
	case 'b': return is("bool", BasicKind::Bool);
	case 'c': return is("char", BasicKind::Char);
	case 's': return is("short", BasicKind::Short);
	case 'i': return is("int", BasicKind::Int);
	case 'f': return is("float", BasicKind::Float);
	case 'v': return is("vx::string", BasicKind::String);
	case 'u':
		// Nine matching characters guarantee that name[9] exists, if only as the terminator; a
		// shorter name fails at its terminator, before anything past its end is read.
		for (const char *at = name, *prefix = "unsigned "; *prefix != 0; ++at, ++prefix)
			if (*at != *prefix)
				return BasicKind::None;
		switch (name[9]) {
		case 'c': return is("unsigned char", BasicKind::UnsignedChar);
		case 's': return is("unsigned short", BasicKind::UnsignedShort);
		case 'i': return is("unsigned int", BasicKind::UnsignedInt);
		default: return BasicKind::None;
		}
	default: return BasicKind::None;
	}
}

// The type a value has in documents: its serializer's value type (null when the serializer
// writes scopes) or its own type.
const Type *EffectiveType(const Type *type) {
	// For an enumeration handled by EnumTypeSerializer this is the vx::string type, so its fields
	// count as named values although the enumeration itself is no basic type.
	if (type != nullptr && type->GetSerializer() != nullptr)
		return type->GetSerializer()->GetSerializedType();
	return type;
}

const Type *EffectiveType(const TypeField *field) { return EffectiveType(field->GetType()); }

bool IsWrittenAsValue(const TypeField *field) { return BasicKindOf(EffectiveType(field)) != BasicKind::None; }

// Keeps {type, object} on the context's stack for the length of one call.
template <class Context, class P> class StackEntry {
public:
	// Pushed before the value is handled and popped on every return path, so during a value's
	// processing the stack lists its enclosing objects, outermost first. Without a context nothing
	// happens.
	StackEntry(Context *context, const Type *type, P object) : context_(context) {
		if (context_ != nullptr)
			context_->stack.push_back({type, object});
	}
	~StackEntry() {
		if (context_ != nullptr && !context_->stack.empty())
			context_->stack.erase(context_->stack.size() - 1);
	}
	// A copy would pop a second entry in its destructor.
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
		// A part that cannot be reached counts as not default, so its base is written rather than
		// silently left out.
		if (part == nullptr || !IsEntirelyDefault(base, part))
			return false;
	}
	return true;
}

bool WriteBasic(IDocumentWriter &writer, const void *object, BasicKind kind, const char *name) {
	// A basic value gets no scope of its own here, so without a name there is nowhere to put it.
	if (name == nullptr)
		return false;
	switch (kind) {
	case BasicKind::Bool: return writer.WriteBool(name, *static_cast<const bool *>(object));
	// Read as signed char because the signedness of plain char depends on the platform: the byte
	// 0xFF is written as -1 everywhere, which ReadSigned accepts back.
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
	// The range is checked before narrowing, so a short given 40000 is refused instead of wrapping
	// to -25536, and the object keeps its old value.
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
	// The unique_ptr owns the interface, not the container. A type that gives no interface writes
	// nothing and counts as written.
	std::unique_ptr<ContainerReadInterface> elements(type->MakeContainerReadInterface(object));
	if (!elements)
		return true;
	const Type *element_type = elements->GetWrappedType();
	for (uint32_t i = 0; i < elements->GetSize(); ++i) {
		if (!writer.EnterScope(kSlot))
			return false;
		const bool written = Serialize(writer, elements->GetPtr(i), element_type, context, kElementValue);
		// Left before the result is looked at, so the scopes stay balanced on failure too.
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
		// A skipped entry leaves no trace, not even an empty scope, so reading the document back
		// yields a dictionary without that key.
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

// Bases come first, each in a scope named after its type, which FindBase looks up when reading;
// the scope keeps a base's field apart from a derived field of the same name. The class's own
// fields follow in the current scope.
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
		// A property has no address: its value is copied out, once for the comparison with the
		// default and the write.
		TypeValue copy;
		const void *value = field->GetConstPtr(object);
		if (value == nullptr) {
			// The copy lives until the end of this pass because value points into it. A property
			// whose field has no comparator cannot be compared and is always written.
			copy = field->Get(object);
			value = copy.GetData();
			if (field->GetComparator() && field->GetComparator()->Equals(copy, field->GetDefault()))
				continue;
		} else if (field->IsDefault(object)) {
			continue;
		}
		const char *name = type->GetFieldName(i);
		// Has to agree with DeserializeClass, whose first pass looks for named values by the same
		// kind test and whose second looks for scopes.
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
	string scratch;
	do {
		// In a do-while, continue goes on to the EnterSibling test, so a scope with another name
		// is passed over without using up an index.
		if (std::strcmp(reader.GetScopeNameText(scratch), kSlot) != 0)
			continue;
		// A failed element only marks the result; its index is used up all the same, so later
		// elements keep their positions.
		if (!Deserialize(reader, elements->GetPtr(index++), element_type, context, kElementValue))
			complete = false;
	} while (reader.EnterSibling());
	return complete;
}

bool DeserializeDictionary(IDocumentReader &reader, void *object, const Type *type, DeserializationContext *context) {
	std::unique_ptr<DictionaryWriteInterface> entries(type->MakeDictionaryWriteInterface(object));
	if (!entries)
		return true;
	// Cleared even when the document has no entries, so the dictionary ends up holding only what
	// the document lists.
	entries->Clear();
	if (!reader.EnterFirstChild())
		return true;
	const Type *value_type = entries->GetWrappedType();
	do {
		TypeValue value(value_type, nullptr);
		const bool read = Deserialize(reader, value.GetData(), value_type, context, kElementValue);
		if (!read || !entries->Set(reader.GetScopeName(), value)) {
			// The loop ends without an ExitScope once EnterSibling finds no further scope, but an
			// early return has to leave the entry's scope itself. Entries set so far stay in the
			// dictionary.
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
	// No address means a property: the value is read into a temporary and handed over with Set,
	// while a field with an address is read in place.
	if (value == nullptr) {
		temporary = TypeValue(field->GetType(), nullptr);
		value = temporary.GetData();
	}
	if (Deserialize(reader, value, field->GetType(), context, name)) {
		if (!temporary.IsEmpty())
			field->Set(object, temporary.GetData());
		return true;
	}
	// A read in place may have changed part of the value before it failed; setting the default
	// replaces that too.
	if (field->HasDefault())
		return field->Set(object, field->GetDefault());
	return false;
}

// A property (a field without an address) of a basic type is read into a local value of its type,
// not into one made on the heap.
template <class T>
bool ReadPropertyThroughLocal(IDocumentReader &reader, void *object, const TypeField *field, BasicKind kind,
                              const char *name) {
	T value{};
	// Set runs only after a successful read, so a missing value never reaches the property from
	// here; ReadBasicField then applies the default.
	if (!ReadBasic(reader, &value, kind, name))
		return false;
	field->Set(object, &value);
	return true;
}

// ReadField for a field of a basic type without a serializer of its own, which reads as one value
// and so has no use for the context: straight to the reader.
bool ReadBasicField(IDocumentReader &reader, void *object, const TypeField *field, BasicKind kind, const char *name) {
	bool read = false;
	if (void *value = field->GetPtr(object)) {
		read = ReadBasic(reader, value, kind, name);
	} else {
		switch (kind) {
		case BasicKind::Bool: read = ReadPropertyThroughLocal<bool>(reader, object, field, kind, name); break;
		case BasicKind::Char: read = ReadPropertyThroughLocal<signed char>(reader, object, field, kind, name); break;
		case BasicKind::Short: read = ReadPropertyThroughLocal<short>(reader, object, field, kind, name); break;
		case BasicKind::Int: read = ReadPropertyThroughLocal<int>(reader, object, field, kind, name); break;
		case BasicKind::UnsignedChar:
			read = ReadPropertyThroughLocal<unsigned char>(reader, object, field, kind, name);
			break;
		case BasicKind::UnsignedShort:
			read = ReadPropertyThroughLocal<unsigned short>(reader, object, field, kind, name);
			break;
		case BasicKind::UnsignedInt:
			read = ReadPropertyThroughLocal<unsigned int>(reader, object, field, kind, name);
			break;
		case BasicKind::Float: read = ReadPropertyThroughLocal<float>(reader, object, field, kind, name); break;
		case BasicKind::String: read = ReadPropertyThroughLocal<string>(reader, object, field, kind, name); break;
		case BasicKind::None: break;
		}
	}
	if (read)
		return true;
	if (field->HasDefault())
		return field->Set(object, field->GetDefault());
	return false;
}

const Type *FindBase(const Type *type, const char *name) {
	// Direct bases only: a base of a base has its scope inside that base's scope and is found when
	// DeserializeClass runs for the base.
	for (uint32_t i = 0; i < type->GetBaseTypeCount(); ++i)
		if (std::strcmp(type->GetBaseType(i)->GetName(), name) == 0)
			return type->GetBaseType(i);
	return nullptr;
}

bool DeserializeClass(IDocumentReader &reader, void *object, const Type *type, DeserializationContext *context) {
	// Two passes, matching the two forms SerializeClass writes. Named values are asked for field
	// by field, so a missing one is noticed and gets its default; scopes are taken as the document
	// lists them, so a field or base whose scope is missing keeps the object's content.
	bool complete = true;
	for (uint32_t i = 0; i < type->GetFieldCount(); ++i) {
		const TypeField *field = type->GetField(i);
		const Type *field_type = field->GetType();
		// A basic type without a serializer goes straight to ReadBasicField; one with a
		// serializer, such as an enumeration, has to go through ReadField so that the serializer
		// runs.
		const bool own_kind = field_type != nullptr && field_type->GetSerializer() == nullptr;
		const BasicKind kind = BasicKindOf(own_kind ? field_type : EffectiveType(field_type));
		if (kind == BasicKind::None)
			continue;
		const char *name = type->GetFieldName(i);
		const bool read = own_kind ? ReadBasicField(reader, object, field, kind, name)
		                           : ReadField(reader, object, field, context, name);
		// With keep_missing_values an absent value is no failure, while one that is present but
		// unreadable still is. The flag changes only the result: a registered default is applied
		// before this test either way.
		if (!read && !(context && context->keep_missing_values && !reader.HasValue(name)))
			complete = false;
	}

	if (!reader.EnterFirstChild())
		return complete;
	string scratch;
	do {
		const char *name = reader.GetScopeNameText(scratch);
		// A field wins over a base of the same name; a scope that matches neither is skipped and
		// does not affect the result.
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
	// Pushed before the dispatch, so a type's own serializer already finds its object on top of
	// the stack. That serializer comes before every other path, even for a container type.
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
	// The same order of tests as in Serialize; a type sorted differently here would be read in
	// another form than it was written.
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
	// The entry's destructor has to run after the read, so this call cannot be the last step;
	// keeping it in a separate function spares the path without a context.
	StackEntry<DeserializationContext, void *> entry(context, type, object);
	return DeserializeAs(reader, object, type, context, name);
}

} // namespace

bool Deserialize(IDocumentReader &reader, void *object, const Type *type, DeserializationContext *context,
                 const char *name) {
	// This is also how an element past a container's end, for which a list's GetPtr gives null,
	// turns into a failed read.
	if (object == nullptr || type == nullptr)
		return false;
	if (context != nullptr)
		return DeserializeInContext(reader, object, type, context, name);
	// Without a context there is no stack to keep: the read is the last call, with nothing left to
	// undo after it.
	return DeserializeAs(reader, object, type, nullptr, name);
}

} // namespace vx
