// Loads the input as a XML document, from a file and from a string, and walks all of it.
#include "engine/document/xml_document_reader.h"
#include "fuzz/document_walk.h"
#include "fuzz/memory_input.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static vx::fuzz::MemoryInput input;
	vx::XMLDocumentReader reader;
	if (reader.Load(input.Put(data, size)))
		vx::fuzz::WalkDocument(reader, data, size);

	// From a string the text ends at its first NUL; only then does it differ from the file.
	if (std::memchr(data, 0, size)) {
		vx::string text;
		text.assign(reinterpret_cast<const char *>(data), reinterpret_cast<const char *>(data) + size);
		if (reader.FromString(text))
			vx::fuzz::WalkDocument(reader, data, size);
	}
	return 0;
}
