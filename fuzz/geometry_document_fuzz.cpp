// Reads the input as a core geometry document in every form that accepts it, checks what came
// out, and writes it again in the binary and the text form.
#include "engine/document/binary_document_writer.h"
#include "engine/document/json_document_writer.h"
#include "engine/foundation/log.h"
#include "engine/geometry/geometry.h"
#include "engine/reflection/serialization.h"
#include "fuzz/core_document_input.h"
#include "fuzz/document_walk.h"

#include <cstddef>
#include <cstdint>

namespace {

void Check(const vx::core::Geometry &g) {
	// Runs come from the sizes, never from the document.
	uint64_t offset = 0;
	for (const vx::core::Polygon &polygon : g.Primitive) {
		vx::fuzz::Expect(polygon.HasBinding() && polygon.GetBindingOffset() == uint32_t(offset),
		                 "a polygon's run starts at the sum of the sizes before it");
		offset += polygon.Size;
	}
	vx::fuzz::Expect(g.GetUVCount() <= vx::core::Geometry::MaxUVChannels, "no more UV channels than a geometry holds");
	for (uint32_t p = 0; p < g.GetPolygonCount(); ++p)
		if (const uint32_t *run = g.GetPolygonBinding(p)) {
			volatile uint32_t sum = 0;
			for (uint32_t c = 0; c < g.Primitive[p].Size; ++c)
				sum = sum + run[c];
		}
}

// The elements a re-save writes one by one. A small document may declare many elements without
// data (the reader fills them with zeros): writing tens of thousands of them as text takes seconds,
// which would stop every run at such an input. The read and the checks above still run.
constexpr uint64_t kMostElementsResaved = 16384;

uint64_t ElementCount(const vx::core::Geometry &g) {
	uint64_t count = uint64_t(g.Vertex.count()) + g.VertexNormal.count() + g.VertexTangentFrame.count() +
	                 g.VertexColor.count() + g.Primitive.count() + g.PrimitiveBinding.count() + g.BoneName.count() +
	                 g.BoneBindPose.count() + g.VertexSkin.count() + g.PrimitiveNormal.count() +
	                 g.PrimitiveTangentFrame.count() + g.GetMaterialCount();
	for (uint32_t i = 0; i < g.VertexUVSet.size(); ++i)
		count += g.VertexUVSet[i].count();
	return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static const vx::Type *type = vx::fuzz::CoreDocumentType("vx::core::Geometry");
	vx::fuzz::ForEachDocumentForm(data, size, [](vx::IDocumentReader &reader) {
		vx::core::Geometry g;
		vx::DeserializationContext context;
		if (!vx::Deserialize(reader, &g, type, &context, nullptr))
			return;
		vx::fuzz::Expect(reader.GetScopeName() == "root", "the read ends where it began");
		Check(g);
		g.Validate();
		vx::FlushLog();
		if (ElementCount(g) > kMostElementsResaved)
			return;
		vx::BinaryDocumentWriter binary;
		vx::Serialize(binary, &g, type, nullptr, nullptr);
		vx::JSONDocumentWriter json;
		vx::Serialize(json, &g, type, nullptr, nullptr);
	});
	return 0;
}
