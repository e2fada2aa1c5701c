/*
 * Converts a material to and from its document form, with save and load by path on top. Both
 * directions look up the reflected type of the shader type once and pass it down to the per-value
 * helpers, which store each value's type through reflection and its data as text whose meaning
 * depends on that type. The path functions hold no format logic of their own: they hand the
 * registered material type to the generic document functions.
 */
#include "engine/geometry/material_document.h"

#include "engine/document/document_reader.h"
#include "engine/document/document_scope_guard.h"
#include "engine/document/document_writer.h"
#include "engine/geometry/geometry_reflection.h"
#include "engine/geometry/typed_document_file.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_registry.h"

namespace vx {
namespace {

// Looks in the registry that owns the material's type, so both types come from the same one;
// without a material type, or when it has no registry, the global registry is used.
const Type *ShaderTypeType(const Type *material_type) {
	TypeRegistry *registry = material_type ? material_type->GetRegistry() : nullptr;
	return (registry ? *registry : GetTypeRegistry()).GetType("vx::core::ShaderType");
}

void WriteValue(IDocumentWriter &writer, const core::MaterialValue &value, const Type *shader_type,
                SerializationContext *context) {
	DocumentScopeGuard guard(writer);
	if (!guard.EnterScope("Value"))
		return;
	writer.WriteString("Name", value.name);
	const core::ShaderType type = value.type;
	Serialize(writer, &type, shader_type, context, "Type");
	writer.WriteString("Value", core::ShaderValueToString(value.value, value.type, true));
}

void ReadValue(IDocumentReader &reader, core::MaterialValue &value, const Type *shader_type,
               DeserializationContext *context) {
	reader.ReadString("Name", value.name);
	core::ShaderType type = value.type;
	// The type has to be known before the text, since the parser reads the text according to it.
	// Reading into a local copy means a failed read leaves value.type as it was, and the text is
	// then skipped.
	if (!Deserialize(reader, &type, shader_type, context, "Type"))
		return;
	value.type = type;
	string text;
	if (reader.ReadString("Value", text))
		core::ParseShaderValue(text, value.value, value.type, true);
}

// Every child scope takes a slot; only "Value" children fill theirs.
void ReadValues(IDocumentReader &reader, core::Material &material, const Type *shader_type,
                DeserializationContext *context) {
	const unsigned int count = reader.GetChildCount();
	if (!material.values.allocate(count) || !reader.EnterFirstChild())
		return;
	uint32_t slot = 0;
	do {
		// With the children Value, Note, Value the count is 3: slots 0 and 2 are filled and slot 1
		// keeps what allocate left there. The bound check prevents a write past the array should
		// the siblings outnumber the slots.
		if (slot < material.values.count() && reader.GetScopeName() == "Value")
			ReadValue(reader, material.values[slot], shader_type, context);
		++slot;
	} while (reader.EnterSibling());
}

} // namespace

bool MaterialTypeSerializer::Serialize(IDocumentWriter &writer, const void *object, const Type *type,
                                       SerializationContext *context, const char *) {
	const core::Material &material = *static_cast<const core::Material *>(object);
	DocumentScopeGuard guard(writer);
	if (!guard.EnterScope("Material"))
		return true;
	if (!material.shader.empty() && !writer.WriteString("Shader", material.shader))
		return false;
	// Declared after the first guard and so destroyed before it, which closes the inner scope
	// ahead of Material.
	DocumentScopeGuard values(writer);
	if (!values.EnterScope("MaterialValues"))
		return true;
	const Type *shader_type = ShaderTypeType(type);
	for (const core::MaterialValue &value : material.values)
		WriteValue(writer, value, shader_type, context);
	return true;
}

bool MaterialTypeSerializer::Deserialize(IDocumentReader &reader, void *object, const Type *type,
                                         DeserializationContext *context, const char *) {
	core::Material &material = *static_cast<core::Material *>(object);
	if (!reader.EnterScope("Material"))
		return false;
	reader.ReadString("Shader", material.shader);
	if (reader.EnterFirstChild()) {
		const Type *shader_type = ShaderTypeType(type);
		do {
			if (reader.GetScopeName() == "MaterialValues")
				ReadValues(reader, material, shader_type, context);
		} while (reader.EnterSibling());
	}
	return reader.ExitScope();
}

} // namespace vx

namespace vx::core {

bool SaveCoreMaterial(const char *path, Material *material, DocumentFormat format) {
	// With a null context, SaveTypedDocument uses one of its own.
	return SaveCoreMaterial(path, material, format, nullptr);
}

bool SaveCoreMaterial(const char *path, Material *material, DocumentFormat format, SerializationContext *context) {
	return SaveTypedDocument(path, material, GetTypeRegistry().GetType(TypeNameOf<Material>()), format, context);
}

Material *LoadCoreMaterial(const char *path) {
	return LoadNamedDocument<Material>(path, GetTypeRegistry().GetType(TypeNameOf<Material>()));
}

} // namespace vx::core
