// Reads the input as a core geometry document in every form that accepts it and converts what
// came out into display lists (without a renderer, so no buffer is made but every vertex and
// index is written), checking the shape of the lists.
#include "engine/foundation/log.h"
#include "engine/geometry/geometry.h"
#include "engine/reflection/serialization.h"
#include "engine/render_system/render_geometry.h"
#include "fuzz/core_document_input.h"
#include "fuzz/document_walk.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static const vx::Type *type = vx::fuzz::CoreDocumentType("vx::core::Geometry");
	vx::fuzz::ForEachDocumentForm(data, size, [](vx::IDocumentReader &reader) {
		vx::shared_ptr<vx::core::Geometry> g(new vx::core::Geometry);
		vx::DeserializationContext context;
		if (!vx::Deserialize(reader, g.get(), type, &context, nullptr))
			return;
		vx::shared_ptr<vx::render::Geometry> render(new vx::render::Geometry("fuzz"));
		vx::render::CoreGeometryToRenderGeometry(nullptr, g.get(), render.get());
		vx::fuzz::Expect(render->GetState() != vx::gpu::Resource::NotReady, "the conversion always ends");
		for (const vx::render::DisplayList &list : render->display_lists) {
			vx::fuzz::Expect(list.index_count % 3 == 0 && list.index_count > 0, "whole triangles");
			vx::fuzz::Expect(list.index_count <= 3 * vx::render::DisplayList::kMaxTriangles, "16-bit reach");
		}
		vx::FlushLog();
	});
	return 0;
}
