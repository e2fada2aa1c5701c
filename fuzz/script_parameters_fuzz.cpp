// Reads the input as the "Parameters" scope of a script in each form that accepts it: the reader
// enters the document's first scope and the parameter list is read from there with a scene read
// context, as a scene document's script component would be. No node exists, so node references
// read as nothing; every value a parameter keeps must be of a type a document may give.
#include "engine/reflection/serialization.h"
#include "engine/scene_script/script_types.h"
#include "engine/render_system/render_types.h"
#include "engine/scene/documents/scene_deserialization_context.h"
#include "engine/scene/documents/scene_serializer.h"
#include "engine/scene/scene_types.h"
#include "engine/scene_script/script_param.h"
#include "engine/scene_script/script_param_serializer.h"
#include "fuzz/core_document_input.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool SetUpOnce() {
	vx::TypeRegistry &registry = vx::GetTypeRegistry();
	vx::fuzz::CoreDocumentType("vx::core::ScriptParamList");
	vx::render::RegisterRenderTypes(registry);
	vx::core::RegisterSceneTypes(registry);
	vx::core::RegisterSceneScriptTypes(registry);
	vx::render::RegisterRenderResourceSerializers(registry);
	vx::core::RegisterSceneSerializers(registry);
	vx::core::RegisterSceneScriptSerializers(registry);
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static const bool ready = SetUpOnce();
	(void)ready;
	vx::fuzz::ForEachDocumentForm(data, size, [](vx::IDocumentReader &reader) {
		if (!reader.EnterFirstChild())
			return;
		vx::core::ScriptParamList parameters;
		vx::core::SceneDeserializationContext context(nullptr, false);
		vx::Deserialize(reader, &parameters, vx::TypeOf<vx::core::ScriptParamList>(), &context, "Parameters");
		for (const vx::core::ScriptParam *parameter : parameters)
			if (!vx::core::IsDocumentParameterType(parameter->value.GetType()))
				std::abort();
	});
	return 0;
}
