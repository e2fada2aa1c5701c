// Loads the input as an XML document, from a file and from a string, and walks all of it.
#include "engine/document/xml_document_reader.h"
#include "fuzz/memory_input.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	return vx::fuzz::FuzzTextReader<vx::XMLDocumentReader>(data, size);
}
