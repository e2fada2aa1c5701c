#include "engine/scene_script/script_param_serializer.h"

#include "engine/document/document_reader.h"
#include "engine/document/document_writer.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/shared_object.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/shared_ptr_accessor.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene_script/script.h"

#include <cstring>

namespace vx::core {

namespace {

// Raw resource and node types, and the shared-pointer type each is written as.
constexpr const char *kReferences[][2] = {
    {"vx::render::Material", "vx::render::sMaterial"},
    {"vx::render::Geometry", "vx::render::sGeometry"},
    {"vx::gpu::Texture", "vx::gpu::sTexture"},
    {"vx::core::Node", "vx::core::sNode"},
};

constexpr const char *kBasicTypes[] = {"none",          "bool",           "char",         "short", "int",
                                       "unsigned char", "unsigned short", "unsigned int", "float", "vx::string"};

bool IsNamed(const Type *type, const char *name) { return type && std::strcmp(type->GetName(), name) == 0; }

// The script being written: the innermost "vx::core::Script" on the context's stack.
const Script *WrittenScript(const SerializationContext *context) {
	if (!context)
		return nullptr;
	for (uint32_t i = context->stack.size(); i-- > 0;)
		if (IsNamed(context->stack[i].type, "vx::core::Script"))
			return static_cast<const Script *>(context->stack[i].object);
	return nullptr;
}

// A raw node or resource value as the shared-pointer value that writes a reference; any other
// value as it is.
TypeValue AsWritten(const TypeValue &value) {
	for (const auto &[raw, shared] : kReferences) {
		const Type *raw_type = GetTypeRegistry().FindType(raw);
		if (!raw_type || !value.GetType()->Inherits(raw_type))
			continue;
		const Type *shared_type = GetTypeRegistry().FindType(shared);
		SharedPtrAccessor *accessor = shared_type ? shared_type->GetSharedPtrAccessor() : nullptr;
		if (!accessor)
			return TypeValue();
		TypeValue pointer(shared_type, nullptr);
		if (pointer.IsEmpty())
			return TypeValue();
		accessor->Set(pointer.GetData(), value.GetOwner());
		return pointer;
	}
	return value;
}

// A value written as one named value, or inside a scope of that name when it writes scopes.
bool WriteValue(IDocumentWriter &writer, const TypeValue &value, SerializationContext *context, const char *name) {
	if (IsSerializedAsValue(value.GetType()))
		return Serialize(writer, value.GetData(), value.GetType(), context, name);
	if (!writer.EnterScope(name))
		return false;
	const bool written = Serialize(writer, value.GetData(), value.GetType(), context, name);
	return writer.ExitScope() && written;
}

bool ReadValue(IDocumentReader &reader, TypeValue &value, DeserializationContext *context, const char *name) {
	if (IsSerializedAsValue(value.GetType()))
		return Deserialize(reader, value.GetData(), value.GetType(), context, name);
	if (!reader.EnterScope(name))
		return false;
	const bool read = Deserialize(reader, value.GetData(), value.GetType(), context, name);
	return reader.ExitScope() && read;
}

} // namespace

bool IsDocumentParameterType(const Type *type) {
	if (!type)
		return false;
	for (const char *name : kBasicTypes)
		if (IsNamed(type, name))
			return true;
	for (const auto &reference : kReferences)
		if (IsNamed(type, reference[1]))
			return true;
	// Shared objects, and shared pointers to them, are engine objects with behaviour.
	return type->GetFactory() && !type->Inherits(TypeOf<shared_object>()) && !type->GetSharedPtrAccessor();
}

bool ScriptParamListSerializer::Serialize(IDocumentWriter &writer, const void *object, const Type *,
                                          SerializationContext *context, const char *) {
	const Script *script = WrittenScript(context);
	if (!script || !object) {
		warn("Cannot serialize the script component parameter list without context");
		return false;
	}
	// The script's own list may be replaced on a worker meanwhile: write a copy of it.
	const ScriptParamList &given = *static_cast<const ScriptParamList *>(object);
	const ScriptParamList parameters = &given == &script->GetParameters() ? script->CopyParameters() : given;
	for (const ScriptParam *parameter : parameters) {
		// Nothing for a script no machine runs, or a global with no engine value (a table).
		const TypeValue current = script->BlockingGet(parameter->GetName().text());
		if (current.IsEmpty())
			continue;
		const TypeValue value = AsWritten(current);
		if (value.IsEmpty() || !writer.EnterScope("Parameter"))
			continue;
		const bool written = writer.WriteString("Name", parameter->GetName()) &&
		                     writer.WriteString("Type", string(value.GetType()->GetName())) &&
		                     WriteValue(writer, value, context, "Value");
		if (!written)
			warn(format("Cannot serialize script parameter of type %1").arg(value.GetType()->GetName()).c_str());
		writer.ExitScope();
	}
	return true;
}

bool ScriptParamListSerializer::Deserialize(IDocumentReader &reader, void *object, const Type *,
                                            DeserializationContext *context, const char *) {
	if (!object)
		return false;
	ScriptParamList &parameters = *static_cast<ScriptParamList *>(object);
	if (!reader.EnterFirstChild())
		return true;
	do {
		if (reader.GetScopeName() != "Parameter")
			continue;
		string name, type_name;
		reader.ReadString("Name", name);
		reader.ReadString("Type", type_name);
		const Type *type = GetTypeRegistry().FindType(type_name.text());
		// Unknown types, and those a document may not make, are dropped like unreadable values.
		if (!IsDocumentParameterType(type))
			continue;
		TypeValue value(type, nullptr);
		if (value.IsEmpty() || !ReadValue(reader, value, context, "Value"))
			continue;
		shared_ptr<ScriptParam> parameter(new ScriptParam(name.text(), type_name.text()));
		parameter->value = std::move(value);
		parameters.push_back(parameter.get());
	} while (reader.EnterSibling());
	return true;
}

} // namespace vx::core
