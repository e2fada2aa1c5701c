/*
 * Ends a shader's life in two steps: delete_shared queues the object, and the queued function
 * frees the back-end program before deleting it.
 */
#include "engine/renderer/shader.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/rendering_worker.h"

namespace vx::gpu {
namespace {

void FreeAndDeleteShader(Shader *shader) {
	debug(format("FreeAndDeleteShader(%1) (%2)").arg(shader->GetName()).arg(static_cast<const void *>(shader)).c_str());
	// With no renderer bound the free is skipped, but the object is still deleted.
	if (gpu::Renderer *renderer = RendererBoundHere())
		renderer->FreeShader(shader);
	delete shader;
}

} // namespace

void Shader::delete_shared() {
	debug(format("Shader::delete_shared(%1) (%2)").arg(GetName()).arg(static_cast<const void *>(this)).c_str());
	QueueFreeAndDelete(this, FreeAndDeleteShader);
}

} // namespace vx::gpu
