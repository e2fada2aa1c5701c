/*
 * Creates and releases what the render system holds on the GPU: core shaders, render targets, the
 * shadow map and the fixed buffers that drawing binds. Initialize stores the renderer first,
 * because the later steps create their resources through it, and Free drops those resources before
 * the renderer itself. Both exchange the renderer pointer under a lock. A set-up that is not full
 * makes do with the 2D shaders, the compose target and the fixed buffers.
 */
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/io/core_resources.h"
#include "engine/io/filesystem.h"
#include "engine/render_system/render_system.h"

#include <cstdint>
#include <mutex>

namespace vx::render {
namespace {

// The triangles share the edge 0-2 and wind opposite to the 0, 1, 2 order in SetQuadListIndices.
// With y up, the corners DrawScreenQuad writes thus come out clockwise, as sprites do.
constexpr uint16_t kQuadIndices[6] = {2, 1, 0, 3, 2, 0};
constexpr uint16_t kCubeIndices[36] = {0, 1, 2, 0, 2, 3, 1, 5, 6, 1, 6, 2, 5, 4, 7, 5, 7, 6,
                                       4, 0, 3, 4, 3, 7, 4, 5, 1, 4, 1, 0, 3, 2, 6, 3, 6, 7};
constexpr uint16_t kShadowMapSize = 2048;
constexpr size_t kQuadVertexBytes = 1024;
// A starting size only: 4096 bytes hold 2048 indices, and ReserveImmediateBuffer grows the buffer
// when a draw needs more.
constexpr size_t kImmediateIndexBytes = 4096;
constexpr size_t kImmediateVertexBytes = 16384;

const auto kTargetTexture = gpu::Texture::Usage(gpu::Texture::IsRenderTarget | gpu::Texture::IsShaderResource);

void MountCoreFilesWhenMissing() {
	io::Filesystem *filesystem = GetFilesystem();
	if (filesystem && filesystem->IsPrefixMounted("@core/"))
		return;
	debug("Filesystem '@core/' is not mounted, mounting from internal resources");
	MountInternalCoreResources();
}

shared_ptr<gpu::Buffer> NewBuffer(gpu::Renderer &renderer, const void *data, size_t size, gpu::Buffer::Type type,
                                  gpu::Buffer::Usage usage) {
	shared_ptr<gpu::Buffer> buffer(renderer.NewBuffer());
	renderer.CreateBuffer(buffer.get(), data, size, type, usage);
	return buffer;
}

} // namespace

bool RenderSystem::Initialize(gpu::Renderer *new_renderer, bool full) {
	if (!new_renderer) {
		error("Initialize: the render system has no renderer");
		return false;
	}
	MountCoreFilesWhenMissing();
	// Declared outside the locked block so that, after the swap, the former renderer is released
	// when Initialize returns and not while the lock is held.
	shared_ptr<gpu::Renderer> previous(new_renderer);
	{
		std::lock_guard<std::mutex> held(renderer_lock);
		std::swap(renderer, previous);
	}
	LoadCoreShaders(full);

	compose_render_target = NewRenderTarget(*renderer);
	if (full) {
		main_render_target = NewRenderTarget(*renderer);
		if (capability_flags & CapabilityShadowMaps) {
			// The target must exist first, since CreateShadowMaps attaches the depth texture to
			// it.
			shadow_render_target = NewRenderTarget(*renderer);
			CreateShadowMaps();
		}
		SetRenderTechnique(TechniqueForward);
	}
	CreateFixedBuffers();
	return true;
}

// A set-up that is not full loads just the first kCore2DShaderCount entries, so the file table has
// to list the 2D shaders first. The slot comes from file.shader, not from the position in the
// table.
void RenderSystem::LoadCoreShaders(bool full) {
	const uint32_t count = full ? uint32_t(CoreShaderCount) : kCore2DShaderCount;
	for (uint32_t i = 0; i < count; ++i) {
		const CoreShaderFile &file = kCoreShaderFiles[i];
		core_shaders[file.shader] = renderer->LoadShader(file.path, true);
		// Initialisation still succeeds: the drawing that needs the shader is what fails.
		if (!core_shaders[file.shader])
			error(format("Cannot load the core shader '%1'").arg(file.path).c_str());
	}
}

void RenderSystem::CreateShadowMaps() {
	capability_flags |= CapabilityShadowMaps;
	shadow_map_size = kShadowMapSize;
	debug(format("Create shadow maps (%1x%2)").arg(shadow_map_size).arg(shadow_map_size).c_str());
	shadow_map = renderer->NewTexture("shadow_map");
	renderer->CreateTexture(shadow_map.get(), nullptr, 0, shadow_map_size, shadow_map_size, gpu::Texture::Depth,
	                        gpu::Texture::NoAA, kTargetTexture, true);
	renderer->ConfigureTextureAsShadowMap(shadow_map.get());
	renderer->SetRenderTargetDepthTexture(shadow_render_target.get(), shadow_map.get());
}

void RenderSystem::CreateFixedBuffers() {
	gpu::Renderer &r = *renderer;
	quad_index_buffer = NewBuffer(r, kQuadIndices, sizeof kQuadIndices, gpu::Buffer::Index, gpu::Buffer::Static);
	quad_vertex_buffer = NewBuffer(r, nullptr, kQuadVertexBytes, gpu::Buffer::Vertex, gpu::Buffer::Dynamic);
	cube_index_buffer = NewBuffer(r, kCubeIndices, sizeof kCubeIndices, gpu::Buffer::Index, gpu::Buffer::Static);
	immediate_index_buffer = NewBuffer(r, nullptr, kImmediateIndexBytes, gpu::Buffer::Index, gpu::Buffer::Dynamic);
	immediate_vertex_buffer = NewBuffer(r, nullptr, kImmediateVertexBytes, gpu::Buffer::Vertex, gpu::Buffer::Dynamic);
	// Sized when instanced drawing first needs it.
	instance_buffer = r.NewBuffer();
	const uint8_t white[4] = {255, 255, 255, 255};
	white_texture = r.NewTexture("white");
	r.CreateTexture(white_texture.get(), white, sizeof white, 1, 1, gpu::Texture::RGBA8, gpu::Texture::NoAA,
	                gpu::Texture::IsShaderResource, false);
}

void RenderSystem::Free() {
	for (gpu::ResourceCache *cache : {&geometry_cache, &material_cache, &surface_shader_cache}) {
		std::lock_guard<critical_section> held(cache->GetLock());
		cache->Purge();
		cache->Clear();
	}

	instance_buffer = nullptr;
	ReleaseTechniqueTextures();

	quad_index_buffer = nullptr;
	quad_vertex_buffer = nullptr;
	immediate_index_buffer = nullptr;
	immediate_vertex_buffer = nullptr;
	// Null makes SetQuadListIndices build it again with whichever renderer is set by then.
	quad_list_index_buffer = nullptr;
	light_tile_vertex_buffer = nullptr;
	cube_index_buffer = nullptr;
	white_texture = nullptr;

	main_render_target = nullptr;
	compose_render_target = nullptr;
	t_compose[0] = nullptr;
	t_compose[1] = nullptr;
	t_framebuffer = nullptr;
	shadow_map = nullptr;
	shadow_render_target = nullptr;

	for (shared_ptr<gpu::Shader> &shader : core_shaders)
		shader = nullptr;
	// Released outside the lock: the renderer's last reference may go here.
	shared_ptr<gpu::Renderer> released;
	// Declared after released and so destroyed before it: the lock is open again when the old
	// renderer's reference is dropped. The other order could run the renderer's destructor under
	// the lock.
	std::lock_guard<std::mutex> held(renderer_lock);
	std::swap(renderer, released);
}

} // namespace vx::render
