#pragma once

#include "engine/font/raster_font_batch.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/signal.h"
#include "engine/math/color.h"
#include "engine/math/frustum_planes.h"
#include "engine/math/matrix4.h"
#include "engine/math/matrix44.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/picture/font_engine.h"
#include "engine/document/document_format.h"
#include "engine/foundation/array_list.h"
#include "engine/render_system/core_shaders.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_primitive.h"
#include "engine/render_system/render_settings.h"
#include "engine/render_system/render_state_cache.h"
#include "engine/render_system/surface_shader.h"
#include "engine/render_system/view_state.h"
#include "engine/renderer/buffer.h"
#include "engine/renderer/output_window.h"
#include "engine/renderer/render_target.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/resource_cache.h"
#include "engine/renderer/shader.h"
#include "engine/renderer/texture.h"
#include "engine/renderer/vertex_layout.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vx {
class task_set;
}

namespace vx::core {
class Geometry;
class Material;
} // namespace vx::core

namespace vx::render {

class LightSystem;
class LightSource;
struct LightValues;
struct ImmediateVertex;
class Material;
class PassLight;

// The process's one 3D render system over a GPU renderer: the built-in shaders, the targets of
// its techniques, the shadow map, the fixed buffers of immediate drawing, the resource caches, the
// view and the settings. Raster fonts draw through it: it shares its font engine between them and
// batches their text. Everything that calls the renderer runs on the renderer's worker; an
// operation that needs the renderer while none is held logs an error and does nothing.
// Materials draw through surface shaders (surface_shader.h), whose programs it prepares for the
// passes of its technique (render_pass.h) and capabilities.
class RenderSystem : public shared_object, public RasterFontHost {
public:
	// How frames are lit: per object as it is drawn, or once over a geometry buffer.
	enum RenderTechnique : int32_t {
		TechniqueForward = 0,
		TechniqueDeferred = 1,
	};

	// Becomes the process's render system.
	RenderSystem();
	~RenderSystem() override;

	// Initialisation and release (render_system_initialize.cpp).

	// Mounts the core archive when nothing is under "@core/", keeps the renderer, loads the core
	// shaders (the 2D ones only unless full), creates the targets, the shadow map and the technique
	// textures (full only) and the fixed buffers. True also when core shaders are missing (each
	// one logs an error; IsInitialized tells whether the 2D drawing can work); false only without
	// a renderer.
	bool Initialize(gpu::Renderer *renderer, bool full = true);
	bool IsInitialized() const { return core_shaders[ShaderSingleTexture2D] != nullptr; }
	// Purges and clears the caches and releases every GPU resource and the renderer; runs on the
	// renderer's worker. The object can be initialised again.
	virtual void Free();

	// Settings and accessors (render_system.cpp).

	gpu::Renderer *GetRenderer() const override { return renderer.get(); }
	// The renderer held, for a thread other than the renderer's worker, where Initialize and Free
	// change it; null when none is.
	shared_ptr<gpu::Renderer> ShareRenderer() const;
	FontEngine &GetFontEngine() override { return font_engine; }
	RasterFontBatch &GetRasterFontBatch() override { return raster_font_batch; }

	// Keeps the low four bits of the count. The multi-sample targets take it at the next
	// SetRenderTechnique.
	void SetAA(uint32_t count) { settings.SetAASamples(count); }
	uint32_t GetAA() const { return settings.GetAASamples(); }
	uint32_t GetEffectsScale() const { return settings.GetEffectsScale(); }
	uint8_t GetCapabilityFlags() const { return capability_flags; }
	uint16_t GetShadowMapSize() const { return shadow_map_size; }
	const FrameStatistics &GetFrameStatistics() const { return frame_statistics; }
	const gpu::VertexLayout &GetImmediateVertexLayout() const { return immediate_vertex_layout; }
	gpu::Shader *GetCoreShader(CoreShader shader) const {
		return shader < CoreShaderCount ? core_shaders[shader].get() : nullptr;
	}
	// Does nothing.
	void GrabDisplay(gpu::Texture *) {}

	// Techniques and their targets (render_system_techniques.cpp).

	// Stores the size and recreates the current technique's targets at it.
	void SetInternalResolution(const iVector2 &size);
	const iVector2 &GetInternalResolution() const { return internal_resolution; }
	// (Re)creates the technique's textures at the internal resolution, which takes the default
	// output window's size when either side is 0. Deferred needs off-screen rendering and falls
	// back to forward without it.
	void SetRenderTechnique(RenderTechnique technique);
	RenderTechnique GetRenderTechnique() const { return technique; }

	gpu::RenderTarget *GetMainRenderTarget() const { return main_render_target.get(); }
	gpu::RenderTarget *GetComposeRenderTarget() const { return compose_render_target.get(); }
	gpu::RenderTarget *GetShadowRenderTarget() const { return shadow_render_target.get(); }
	gpu::Texture *GetComposeTexture(uint32_t i) const { return i < 2 ? t_compose[i].get() : nullptr; }
	gpu::Texture *GetDepthTexture() const { return t_depth.get(); }
	gpu::Texture *GetColorAATexture() const { return t_color_aa.get(); }
	gpu::Texture *GetDepthAATexture() const { return t_depth_aa.get(); }
	gpu::Texture *GetGBufferTexture(uint32_t i) const { return i < 4 ? t_gbuffer[i].get() : nullptr; }
	gpu::Texture *GetFramebufferTexture() const { return t_framebuffer.get(); }
	gpu::Texture *GetShadowMap() const { return shadow_map.get(); }
	// 1 x 1 opaque white, bound to the 2D samplers a material leaves without a texture.
	gpu::Texture *GetWhiteTexture() const { return white_texture.get(); }

	// The view (render_system_view.cpp).

	// The viewport's size over the internal resolution; not finite while the resolution is 0.
	Vector2 GetViewportToInternalResolutionRatio() const;
	// view is the camera's world matrix. Gives both matrices to the renderer and rebuilds the
	// frustum planes.
	void SetView(const Matrix4 &view, const Matrix44 &projection, Eye eye = EyeMono);
	ViewState GetViewState() const;
	// The planes are copied, not recomputed.
	void SetViewState(const ViewState &state);
	const FrustumPlanes &GetFrustumPlanes() const { return frustum_planes; }
	Eye GetEye() const { return eye; }

	// Resource caches and loading (render_system_caches.cpp). A load returns at once the cached
	// resource of that name, or a new NotReady one whose load task has been queued on any worker
	// (run at once without workers). Without use_cache every call makes its own resource.

	// Null, logging nothing, when no file is at path.
	sGeometry LoadGeometry(const char *path, bool use_cache = true);
	// The source is a document text, read as JSON or XML from its first character.
	sGeometry LoadGeometry(const char *name, const char *source, DocumentFormat format, bool use_cache = true);
	shared_ptr<Material> LoadMaterial(const char *path, bool use_cache = true);
	shared_ptr<Material> LoadMaterial(const char *name, const char *source, DocumentFormat format,
	                                  bool use_cache = true);
	// Null when no file is at path, and with an error when it is empty.
	shared_ptr<SurfaceShader> LoadSurfaceShader(const char *path, bool use_cache = true);
	// Null for a null name or source.
	shared_ptr<SurfaceShader> LoadSurfaceShader(const char *name, const char *source, bool use_cache = true);
	// The resource named like the core object, (re)built from it also when it was cached already.
	// The caller keeps the core object alive until the call returns.
	sGeometry CreateGeometry(core::Geometry *geometry, bool use_cache = true);
	shared_ptr<Material> CreateMaterial(core::Material *material, bool use_cache = true);
	// The cached entry of that name, or null; no reference is added.
	Geometry *HasGeometry(const char *name);
	Material *HasMaterial(const char *name);
	SurfaceShader *HasSurfaceShader(const char *name);
	// Copies of the caches' entry lists in insertion order, taken under each cache's lock.
	std::vector<sGeometry> GetGeometryCacheContent();
	std::vector<shared_ptr<Material>> GetMaterialCacheContent();
	std::vector<shared_ptr<SurfaceShader>> GetSurfaceShaderCacheContent();
	// Drops the entries only the caches hold (geometries, then materials, then surface shaders, so
	// that one purge drops whole chains); returns how many.
	uint32_t PurgeCache();
	// Reloads, on this thread, the first entry of that name found in the geometry, material and
	// surface shader caches (in that order), taking the name as a file path.
	void RefreshCacheEntry(const char *name);

	// Immediate drawing (render_system_immediate.cpp), on the renderer's worker, with the
	// renderer's current view, projection, target and states. Positions, colours (opaque white
	// when absent), texture coordinates ((0, 0) when absent) and indices are the caller's arrays:
	// count x 2 (lines) or x 3 (triangles) elements each without indices, vertex_count with them.
	// Without indices a call past what 16-bit indices address (32768 lines, 21845 triangles,
	// 16384 sprites) is drawn in several draws. A buffer the renderer cannot provide skips the
	// draw. The plain forms use the current program, whose engine values the caller uploaded.

	void DrawLine(uint32_t count, const Vector3 *positions, const Color *colors = nullptr, const Vector2 *uvs = nullptr,
	              const uint16_t *indices = nullptr, uint32_t vertex_count = 0);
	void DrawTriangle(uint32_t count, const Vector3 *positions, const Color *colors = nullptr,
	                  const Vector2 *uvs = nullptr, const uint16_t *indices = nullptr, uint32_t vertex_count = 0);
	// Squares facing the camera, size x scale i from the centre to each side (size alone without
	// scales), one colour each; nothing without positions.
	void DrawSprite(uint32_t count, const Vector3 *positions, const Color *colors, const float *scales, float size);
	// The same after making current the core shader that fits: textured or not, coloured or not.
	// Nothing is drawn when that shader cannot be made current.
	void DrawLineAuto(uint32_t count, const Vector3 *positions, const Color *colors, const Vector2 *uvs,
	                  gpu::Texture *texture, const uint16_t *indices = nullptr, uint32_t vertex_count = 0);
	void DrawTriangleAuto(uint32_t count, const Vector3 *positions, const Color *colors, const Vector2 *uvs,
	                      gpu::Texture *texture, const uint16_t *indices = nullptr, uint32_t vertex_count = 0) override;
	void DrawSpriteAuto(uint32_t count, const Vector3 *positions, const Color *colors, const float *scales,
	                    gpu::Texture *texture, float size);
	// Quads of four vertices already packed, corners in order (triangles 0 1 2 and 0 2 3), drawn
	// after making current the coloured core shader that fits the texture (untextured for null).
	void DrawQuadsAuto(uint32_t count, const ImmediateVertex *vertices, gpu::Texture *texture);
	// One quad in clip space (z = 1) from the position rectangle in viewport fractions, with the
	// current program after uploading the engine values.
	void DrawScreenQuad(const fRect &uv, const fRect &position);
	// The whole viewport, texture coordinates from (0, 0) to uv.
	void DrawFullscreenQuad(const Vector2 &uv);
	// Draws and empties the raster-font text batch.
	void DrawRasterFontBatch();

	// Frames (render_system_frame.cpp), on the renderer's worker: BeginDrawFrame, then draws of
	// renderables, then EndDrawFrame. With off-screen rendering the frame is drawn into the
	// system's own targets and presented at the end to the target bound when it began (the window
	// when none was); without it, straight into whatever is bound, and nothing is presented.

	// Takes the bound target as the frame's output, resets the statistics and the state cache,
	// advances the clock by 1/60 s, and under the forward technique binds and clears the frame
	// target unless a clear_frame_signal listener answers that it cleared. Always true.
	bool BeginDrawFrame();
	// Gathers the renderables the view sees, draws them through the technique (lights may be
	// null), resolves the multi-sample target, and leaves the compose target bound.
	void DrawRenderables(const shared_array_list<IRenderable *> &renderables, LightSystem *lights);
	// A debug view: over a grey clear, the opaque primitives with one pass program each.
	void DrawRenderablesWithPassShader(const shared_array_list<IRenderable *> &renderables, RenderPass::Shader shader);
	void EmitEndRenderPassSignal(RenderPass::Pass pass) { end_render_pass_signal.Emit(*this, pass); }
	// Presents the composed frame into the renderer's viewport of the frame's output.
	void EndDrawFrame();
	// The colour a frame is cleared to.
	void SetBackgroundColor(const Color &color) { background_color = color; }
	const Color &GetBackgroundColor() const { return background_color; }
	gpu::RenderTarget *GetFrameTarget() const { return frame_target; }
	gpu::RenderTarget *GetFrameOutput() const { return frame_output.get(); }

	// Primitives and the draw-state cache (render_system_primitives.cpp).

	// The primitives of the pass, sorted and instanced, then its custom primitives.
	void DrawPrimitiveLists(PrimitiveLists &lists, const RenderPass &pass);
	RenderStateCache &GetRenderStateCache() { return state_cache; }
	FrameStatistics &GetFrameStatistics() { return frame_statistics; }
	// The instance buffer grown to at least bytes (it never shrinks); null when none can be made.
	gpu::Buffer *ReserveInstanceBuffer(uint32_t bytes);
	// The frame clock in seconds.
	float GetClock() const { return time; }
	const Color &GetAmbientColor() const { return ambient_color; }
	// The ambient term the engine values upload.
	void SetAmbientColor(const Color &color) { ambient_color = color; }
	const Color &GetFogColor() const { return fog_color; }
	float GetFogNear() const { return fog_near; }
	float GetFogFar() const { return fog_far; }
	// The fog the engine values upload, as the scene's environment gives it each frame.
	void SetFog(const Color &color, float near_distance, float far_distance) {
		fog_color = color;
		fog_near = near_distance;
		fog_far = far_distance;
	}

	// Listeners run on the renderer's worker, which emits them.
	Signal1<RenderSystem &> begin_draw_frame_signal;
	// Listeners may clear the frame themselves and answer true.
	Signal1<RenderSystem &, bool> clear_frame_signal;
	Signal1<RenderSystem &> frame_cleared_signal;
	Signal1<RenderSystem &> renderables_drawn_signal;
	// After each pass of a technique.
	Signal2<RenderSystem &, RenderPass::Pass> end_render_pass_signal;
	Signal1<RenderSystem &> end_draw_frame_signal;
	// Connected to by the scene's scripts; the frame never emits it.
	Signal5<RenderSystem &, const PrimitiveLists &, gpu::RenderTarget *, gpu::Texture *, gpu::Texture *, bool>
	    post_process_signal;

private:
	friend struct RenderSystemTestAccess;

	// Logs that the operation needs a renderer when none is held.
	bool HasRenderer(const char *operation) const;
	void LoadCoreShaders(bool full);
	using PassLights = std::vector<std::unique_ptr<PassLight>>;

	// The technique's passes over the gathered lists (render_system_lights.cpp,
	// render_system_deferred.cpp).
	void DrawPrimitiveListsForward(const shared_array_list<IRenderable *> &renderables, LightSystem *lights,
	                               PrimitiveLists &lists);
	void DrawPrimitiveListsDeferred(const shared_array_list<IRenderable *> &renderables, LightSystem *lights,
	                                PrimitiveLists &lists);
	// The lights the view sees, in the light system's order, each read once for a pass.
	void CullPassLights(LightSystem *lights, PassLights &out);
	// Waits for the lights' tasks and keeps them, with their lists' storage, for the next pass.
	void ReleasePassLights(PassLights &lights);
	// One forward-lit pass: the constant pass while each light's cull and shadow tasks run, then
	// one additive pass per light that reaches primitives.
	void DrawPassWithLights(const shared_array_list<IRenderable *> &renderables, LightSystem *lights,
	                        PrimitiveLists &lists, RenderPass::Pass pass);
	void DrawLightContributions(RenderPass::Pass pass, PassLights &lights);
	// Whether the light's shadow map is drawn for the pass; when it is, its slices are computed
	// and their gathering started in set. A spot light with a projection texture gets its slice
	// computed in any case, since its projection is placed by it.
	bool PrepareLightShadow(const shared_array_list<IRenderable *> &renderables, PassLight &light,
	                        RenderPass::Pass pass, task_set *set);
	// Draws the light's slices into the shadow map of target; binds the window after.
	void DrawShadowMap(PassLight &light, gpu::RenderTarget *target);
	// The opaque primitives into the geometry buffer over cleared depth, and cleared colours when
	// markers is set: where nothing was drawn they then read 0.
	void DrawGBufferPass(PrimitiveLists &lists, bool markers);
	// Ambient, then the lights (the frame's, culled), into the compose target.
	void DrawDeferredLights(const shared_array_list<IRenderable *> &renderables, PassLights &lights);
	// Whether the deferred technique draws the light with its shadow map.
	bool IsShadowedDeferred(const LightValues &values) const;
	// Whether the deferred technique sums the light in a point light batch: an unshadowed point light.
	bool IsBatchedPointLight(const LightValues &values) const;
	// The unshadowed point lights of the frame, summed by one program over each screen tile, the
	// tile's lights in batches; the first batch of a tile adds ambient too when with_ambient is set
	// (then every tile is drawn, also without lights).
	void DrawDeferredPointLightBatches(bool with_ambient);
	// The viewport's pixels that the sphere of the range around a point (world space) can cover;
	// false when this does not bound them (no range, the sphere reaching the eye's plane, or a
	// projection with shear).
	bool LightScreenRect(const Vector3 &position, float range, const fRect &viewport, fRect &rect) const;
	void DrawDeferredPointLight(PassLight &light, gpu::Shader *shader);
	void DrawDeferredSpotLight(PassLight &light, gpu::Shader *shader);
	void DrawDeferredLinearLight(PassLight &light, gpu::Shader *shader);
	void DrawDeferredLightFullscreen(gpu::Shader *shader, PassLight &light);
	// The current volume (36 indices of the cube index buffer) by its far or near faces.
	void DrawLightVolume(bool far_faces);
	// A full-screen quad whose program runs only on the pixels the geometry buffer pass drew.
	void DrawDrawnPixelsQuad();
	void DrawFramebufferDependentPass(const shared_array_list<IRenderable *> &renderables, LightSystem *lights,
	                                  PrimitiveLists &lists);
	// Makes a deferred program current with the geometry buffer bound to its inputs, and the
	// light's values when light is set; false, binding nothing, when it cannot be made current.
	bool SetDeferredShader(gpu::Shader *shader, const LightSource *light);
	// The multi-sample frame target copied into the compose target.
	void ResolveFrameTarget();
	// The compose target becomes the frame's again after a draw of renderables.
	void EndRenderablesDraw();
	void CreateShadowMaps();
	void CreateFixedBuffers();
	// Makes the core shader for the arrays given current, binds the texture and uploads the
	// engine values; false when the shader cannot be made current.
	bool SelectAutoShader(gpu::Texture *texture, bool colored);
	// The immediate buffer grown to at least bytes (never shrunk); false when it cannot be.
	bool ReserveImmediateBuffer(gpu::Buffer *buffer, gpu::Buffer::Type type, uint64_t bytes);
	// DrawLine (k = 2) and DrawTriangle (k = 3).
	void DrawImmediate(gpu::PrimitiveType primitive, uint32_t k, uint32_t count, const Vector3 *positions,
	                   const Color *colors, const Vector2 *uvs, const uint16_t *indices, uint32_t vertex_count);
	// Makes the index buffer of kMaxQuadsPerDraw quads the index source, filled on first use: quads
	// and sprites index their corners alike, so no draw uploads indices.
	bool SetQuadListIndices();
	// Packs the vertices into the mapped immediate vertex buffer and makes it the vertex source.
	bool UploadImmediateVertices(uint32_t count, const Vector3 *positions, const Color *colors, const Vector2 *uvs);
	static shared_ptr<gpu::RenderTarget> NewRenderTarget(gpu::Renderer &renderer);
	// The g-buffer, depth and multi-sample textures; the compose textures and the frame copy stay.
	void ReleaseTechniqueTextures();
	// A render-target and shader-resource texture of the technique's.
	shared_ptr<gpu::Texture> NewTechniqueTexture(const char *name, const iVector2 &size, gpu::Texture::Format format,
	                                             gpu::Texture::AA aa);

	iVector2 internal_resolution{0, 0};
	FontEngine font_engine;
	RasterFontBatch raster_font_batch;
	shared_ptr<gpu::Buffer> instance_buffer;
	float fog_near = 0, fog_far = 0;
	Color fog_color{0, 0, 0, 1};
	Color background_color{0, 0, 0, 1};
	Color ambient_color{0, 0, 0, 1};
	gpu::RenderTarget *frame_target = nullptr;
	shared_ptr<gpu::RenderTarget> main_render_target;
	shared_ptr<gpu::Texture> t_compose[2];
	shared_ptr<gpu::Texture> t_depth;
	shared_ptr<gpu::Texture> t_color_aa;
	shared_ptr<gpu::Texture> t_depth_aa;
	shared_ptr<gpu::RenderTarget> compose_render_target;
	shared_ptr<gpu::Texture> t_gbuffer[4];
	shared_ptr<gpu::Texture> t_framebuffer;
	shared_ptr<gpu::Shader> core_shaders[CoreShaderCount];
	shared_ptr<gpu::Renderer> renderer;
	// Held while renderer changes and while another thread than the worker reads it.
	mutable std::mutex renderer_lock;
	uint16_t shadow_map_size = 1024;
	RenderSettings settings;
	uint8_t capability_flags = CapabilityOffscreen | CapabilityShadowMaps;
	FrameStatistics frame_statistics;
	// Held by the geometry loads, LoadMaterial from source and CreateGeometry, before any cache's
	// lock; recursive, since a conversion run inline loads its proxies under it.
	critical_section load_lock;
	gpu::ResourceCache material_cache;
	gpu::ResourceCache geometry_cache;
	gpu::ResourceCache surface_shader_cache;
	RenderTechnique technique = TechniqueForward;
	// The frame clock in seconds.
	float time = 0;
	gpu::VertexLayout immediate_vertex_layout;
	shared_ptr<gpu::Buffer> quad_index_buffer;
	shared_ptr<gpu::Buffer> quad_vertex_buffer;
	shared_ptr<gpu::Buffer> immediate_index_buffer;
	shared_ptr<gpu::Buffer> immediate_vertex_buffer;
	shared_ptr<gpu::Buffer> quad_list_index_buffer;
	shared_ptr<gpu::Buffer> cube_index_buffer;
	shared_ptr<gpu::RenderTarget> shadow_render_target;
	shared_ptr<gpu::Texture> shadow_map;
	shared_ptr<gpu::Texture> white_texture;
	// The light system's answer, reused from pass to pass.
	std::vector<const LightSource *> frame_light_list;
	// Lights of past passes, whose lists keep their storage.
	PassLights spare_lights;
	// The deferred frame's point lights summed in batches, their values, the lights of each screen
	// tile, the tiles by their lights and their quads; the storage kept.
	std::vector<const PassLight *> batched_point_lights;
	std::vector<float> batched_light_values;
	std::vector<std::vector<uint32_t>> tile_lights;
	std::vector<uint32_t> tile_order;
	std::vector<float> tile_corners;
	shared_ptr<gpu::Buffer> light_tile_vertex_buffer;
	// The target bound when the frame began (null: the window), presented to at its end.
	shared_ptr<gpu::RenderTarget> frame_output;
	// The frame's gathered primitives; emptied after each draw, the storage kept.
	PrimitiveLists frame_lists;
	gpu::Texture *frame_compose_texture = nullptr;
	Eye eye = EyeMono;
	FrustumPlanes frustum_planes;
	RenderStateCache state_cache;
};

// Draws the opaque primitives the view sees into target with the picking program, each as its
// picking id (byte 0 in red to byte 3 in alpha) over a cleared black, then binds the window.
// False, drawing nothing and binding again the target bound before, when target is not complete.
bool DrawRenderablesPicking(RenderSystem *system, const shared_array_list<IRenderable *> &renderables,
                            gpu::RenderTarget *target);

} // namespace vx::render

namespace vx {
// The process's render system, set by its construction; null while none exists.
render::RenderSystem *GetRenderSystem();
void SetRenderSystem(render::RenderSystem *render_system);
} // namespace vx
