#pragma once

// Reads the input as a document in each form that accepts it (NBIN, then XML or JSON by its first
// character) and hands each reader to the test, for the readers of whole engine documents.

#include "engine/document/binary_document_reader.h"
#include "engine/document/json_document_reader.h"
#include "engine/document/xml_document_reader.h"
#include "engine/foundation/string.h"
#include "engine/geometry/geometry_reflection.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/type_registry.h"

#include <cstddef>
#include <cstdint>

namespace vx::fuzz {

// The registered type of that name once the core document types are registered (the first call
// registers them).
inline const Type *CoreDocumentType(const char *name) {
	static const bool registered = [] {
		TypeRegistry &registry = GetTypeRegistry();
		RegisterBasicTypes(registry);
		RegisterBasicArrayTypes(registry);
		RegisterMathTypes(registry);
		core::RegisterGeometryTypes(registry);
		core::RegisterGeometrySerializers(registry);
		return true;
	}();
	(void)registered;
	return GetTypeRegistry().GetType(name);
}

template <class Test> void ForEachDocumentForm(const uint8_t *data, size_t size, Test test) {
	BinaryDocumentReader binary;
	if (binary.Load(data, size))
		test(static_cast<IDocumentReader &>(binary));
	string text;
	text.assign(reinterpret_cast<const char *>(data), reinterpret_cast<const char *>(data) + size);
	XMLDocumentReader xml;
	if (xml.FromString(text))
		test(static_cast<IDocumentReader &>(xml));
	JSONDocumentReader json;
	if (json.FromString(text))
		test(static_cast<IDocumentReader &>(json));
}

} // namespace vx::fuzz
