// Loads the input as an NBIN image and walks all of it, blobs included.
#include "engine/document/binary_document_reader.h"
#include "fuzz/document_walk.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	vx::BinaryDocumentReader reader;
	if (!reader.Load(data, size))
		return 0;
	vx::fuzz::WalkDocument(reader, data, size);

	// Blob bytes point into the reader's copy of the image: they must lie inside it.
	const std::vector<std::string> names = vx::fuzz::NamesIn(data, size);
	for (const std::string &name : names) {
		const char *bytes = nullptr;
		uint32_t count = 0;
		if (reader.ReadBytes(name.c_str(), bytes, count)) {
			vx::fuzz::Expect(count <= size, "a blob lies inside the image");
			volatile char sum = 0;
			for (uint32_t i = 0; i < count; ++i)
				sum = char(sum + bytes[i]);
		}
	}
	return 0;
}
