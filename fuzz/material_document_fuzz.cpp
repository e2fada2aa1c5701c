// Reads the input as a core material document in every form that accepts it and writes what came
// out again.
#include "engine/document/json_document_writer.h"
#include "engine/document/xml_document_writer.h"
#include "engine/foundation/log.h"
#include "engine/geometry/core_material.h"
#include "engine/reflection/serialization.h"
#include "fuzz/core_document_input.h"
#include "fuzz/document_walk.h"

#include <cstddef>
#include <cstdint>

// Each accepted form fills its own material, so nothing read from one form carries over into the
// next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static const vx::Type *type = vx::fuzz::CoreDocumentType("vx::core::Material");
	vx::fuzz::ForEachDocumentForm(data, size, [](vx::IDocumentReader &reader) {
		vx::core::Material material;
		vx::DeserializationContext context;
		if (!vx::Deserialize(reader, &material, type, &context, nullptr))
			return;
		vx::fuzz::Expect(reader.GetScopeName() == "root", "the read ends where it began");
		// Adds every value again under its own name as a float, whatever type it was read with.
		// The count is read afresh on each pass, so the loop ends only because a name already
		// present adds no further value.
		for (uint32_t i = 0; i < material.GetValueCount(); ++i)
			material.AddValue(material.GetValueAt(i)->GetName().c_str(), vx::core::ShaderFloat);
		vx::FlushLog();
		// Both writers run after that loop, so they write the values as AddValue left them.
		vx::XMLDocumentWriter xml;
		vx::Serialize(xml, &material, type, nullptr, nullptr);
		vx::JSONDocumentWriter json;
		vx::Serialize(json, &material, type, nullptr, nullptr);
	});
	return 0;
}
