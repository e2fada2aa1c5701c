#include "engine/scene/terrain/terrain.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/stored_call.h"
#include "engine/picture/picture.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/rendering_worker.h"
#include "engine/renderer/texture_picture_format.h"
#include "engine/scene/terrain/heightmap.h"
#include "engine/scene/rendering/render_layout_stamp.h"
#include "engine/scene/terrain/terrain_renderable.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vx::core {

namespace {

const string terrain_aspect("Terrain");

// The format of the same samples with an alpha channel added, for the RGB pictures that codecs
// return and that no texture format holds; the format itself otherwise.
Picture::Format UploadFormatOf(Picture::Format format) {
	switch (format) {
	case Picture::RGB8: return Picture::RGBA8;
	case Picture::RGB16: return Picture::RGBA16;
	case Picture::RGBF: return Picture::RGBAF;
	default: return format;
	}
}

// On the rendering worker. A texture the renderer refuses ends Failed, so that the terrain does
// not wait for it for ever.
void CreateHeightmapTexture(gpu::Renderer *renderer, gpu::Texture *texture, Picture *picture) {
	if (!renderer->CreateTexture(texture, *picture, gpu::Texture::UsageDefault, false) && !texture->IsReady())
		texture->SetFailed();
}

// On the rendering worker.
void CreateTerrainPatch(gpu::Renderer *renderer, TerrainRenderable *renderable, uint32_t kind) {
	renderable->CreatePatch(*renderer, kind);
}

} // namespace

Terrain::Terrain() : Component("vx::core::Terrain"), renderable(new TerrainRenderable(this)) {}

Terrain::~Terrain() {
	// Lists of the render side may still hold the renderable for a moment.
	renderable->Detach();
}

const string &Terrain::GetAspect() const { return terrain_aspect; }

render::IRenderable *Terrain::GetRenderable() { return renderable.get(); }

ComponentState Terrain::GetState() const {
	const gpu::Texture *texture = renderable->heightmap_texture.get();
	return !texture || texture->IsReady() ? Ready : NotReady;
}

void Terrain::SetHeightmap(const string &value) { DeferInScene(&Terrain::CommitSetHeightmap, value); }
void Terrain::SetHeightmapResolution(const iVector2 &value) {
	DeferInScene(&Terrain::CommitSetHeightmapResolution, value);
}
void Terrain::SetHeightmapBpp(uint32_t value) { DeferInScene(&Terrain::CommitSetHeightmapBpp, value); }
void Terrain::SetSize(const Vector3 &value) { DeferInScene(&Terrain::CommitSetSize, value); }
void Terrain::SetSurfaceShader(const string &value) { DeferInScene(&Terrain::CommitSetSurfaceShader, value); }
void Terrain::SetPatchSubdivisionThreshold(int32_t value) {
	DeferInScene(&Terrain::CommitSetPatchSubdivisionThreshold, value);
}
void Terrain::SetMaxRecursion(int32_t value) { DeferInScene(&Terrain::CommitSetMaxRecursion, value); }
void Terrain::SetMinPrecision(float value) { DeferInScene(&Terrain::CommitSetMinPrecision, value); }
void Terrain::SetWireframe(bool value) { DeferInScene(&Terrain::CommitSetWireframe, value); }

void Terrain::CommitSetHeightmap(string value) {
	heightmap = value;
	RebuildUnlessReading();
}

void Terrain::CommitSetHeightmapResolution(iVector2 value) {
	heightmap_resolution = value;
	RebuildUnlessReading();
}

void Terrain::CommitSetHeightmapBpp(uint32_t value) {
	heightmap_bpp = value;
	RebuildUnlessReading();
}

void Terrain::CommitSetSize(Vector3 value) {
	size = value;
	RebuildUnlessReading();
}

void Terrain::CommitSetSurfaceShader(string value) {
	surface_shader = value;
	RebuildUnlessReading();
}

void Terrain::CommitSetPatchSubdivisionThreshold(int32_t value) { patch_subdivision_threshold = std::max(value, 1); }

void Terrain::CommitSetMaxRecursion(int32_t value) { max_recursion = std::clamp(value, 0, 32); }

void Terrain::CommitSetMinPrecision(float value) { min_precision = value > 0.01f ? value : 0.01f; }

void Terrain::CommitSetWireframe(bool value) { wireframe = value; }

void Terrain::BeginRead() { reading = true; }

void Terrain::EndRead() {
	reading = false;
	if (std::exchange(rebuild_due, false))
		Rebuild();
}

void Terrain::RebuildUnlessReading() {
	if (reading)
		rebuild_due = true;
	else
		Rebuild();
}

void Terrain::Rebuild() {
	if (surface_shader.empty() || heightmap.empty())
		return;
	shared_ptr<Picture> picture(new Picture);
	if (!LoadHeightmap(*picture, heightmap.text(), uint32_t(heightmap_resolution.x), uint32_t(heightmap_resolution.y),
	                   heightmap_bpp))
		return;
	// Checked before anything changes, so that a refused picture leaves the previous terrain.
	if (!TerrainBoundsPyramid::Reads(picture->GetFormat())) {
		warn(format("Unsupported terrain heightmap format (%1)").arg(int(picture->GetFormat())).c_str());
		return;
	}
	// The red channel stays first, so the pyramid reads the same samples after the change.
	const Picture::Format upload_format = UploadFormatOf(picture->GetFormat());
	if (upload_format != picture->GetFormat() && !picture->Convert(upload_format)) {
		warn("Failed to allocate terrain heightmap");
		return;
	}
	render::RenderSystem *system = GetRenderSystem();
	const shared_ptr<gpu::Renderer> renderer = system ? system->ShareRenderer() : nullptr;
	if (renderer) {
		renderable->heightmap_texture = shared_ptr<gpu::Texture>(renderer->NewTexture("heightmap"));
		QueueCall([renderer, texture = renderable->heightmap_texture,
		           picture] { CreateHeightmapTexture(renderer.get(), texture.get(), picture.get()); },
		          gpu::RenderingWorker());
	} else {
		debug("No renderer: the terrain heightmap is not uploaded");
	}
	// The task only reads the picture, as the pyramid does.
	if (!renderable->pyramid.Build(*picture))
		warn("Failed to allocate terrain heightmap");
	renderable->local_box = MinMax(Vector3(-size.x / 2, 0, -size.z / 2), Vector3(size.x / 2, size.y, size.z / 2));
	// The bounds the culling reads have changed.
	ChangeRenderLayoutStamp();
	// The fixed meshes every patch is drawn with, each made by a task of its own.
	if (renderer)
		for (uint32_t kind = 0; kind < TerrainRenderable::patch_kind_count; ++kind)
			QueueCall([renderer, renderable = renderable,
			           kind] { CreateTerrainPatch(renderer.get(), renderable.get(), kind); },
			          gpu::RenderingWorker());
	if (system)
		renderable->surface_shader = system->LoadSurfaceShader(surface_shader.text(), true);
	gpu::VertexLayout &layout = renderable->vertex_layout;
	layout.Clear();
	layout.AddAttribute(VertexAttribute::UV0, 2, gpu::ValueUShort, true);
	layout.End();
}

} // namespace vx::core
