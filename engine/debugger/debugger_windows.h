#pragma once

#include <cstdint>

// The debugger's drawers. Each runs inside DebuggerOnShowFrame: on the rendering worker, with the
// GUI lock and the debugger's scene lock held, while a GUI frame is open.
namespace vx {

class Type;
namespace gpu {
class Renderer;
class Texture;
} // namespace gpu
namespace render {
class RenderSystem;
}
namespace core {
class Node;
class Scene;
} // namespace core

void DebuggerDrawRendererWindow(gpu::Renderer &renderer);
void DebuggerDrawRenderSystemWindow(render::RenderSystem &render_system);
void DebuggerDrawTextureCacheWindow(gpu::Renderer &renderer);
// A tooltip: the image fitted into 160 x 160, the name, reference count, size and mipmap flag.
void DebuggerDrawTextureInfo(gpu::Texture &texture);
void DebuggerDrawGeometryCacheWindow(render::RenderSystem &render_system);
void DebuggerDrawMaterialCacheWindow(render::RenderSystem &render_system);
void DebuggerDrawLogWindow();
// The scene graph, properties and systems windows, then the scene's fixed time step from the
// pause flag and the "Step" button; nothing at all when the scene's frame lock is held elsewhere.
void DebuggerDrawSceneWindows(core::Scene &scene, render::RenderSystem &render_system);
void DebuggerDrawNode(core::Node &node);
// One editor per field of the type's own field table, on an object of exactly that type.
void DebuggerEditProperties(const Type *type, void *object);
// The combo's item getter over a type's enumeration values (a Type::EnumMap), in table order.
bool DebuggerEnumItemGetter(void *list, int index, const char **text);

// The size of an image of width x height fitted into a square box, keeping its aspect ratio; the
// whole box when either side is 0 (nothing loaded yet).
struct DebuggerImageSize {
	float width, height;
};
DebuggerImageSize DebuggerFitImage(uint32_t width, uint32_t height, float box);

} // namespace vx
