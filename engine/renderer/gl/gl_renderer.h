#pragma once

#include "engine/renderer/gl/gl_shader.h"
#include "engine/renderer/gl/gl_texture_units.h"
#include "engine/renderer/gl/worker_thread.h"
#include "engine/renderer/renderer.h"

#include <atomic>
#include <cstdint>

namespace vx::gpu {
struct TextureFile;
}

namespace vx::egl {

class Buffer;
struct Context;
class Texture;
class Window;

// The OpenGL 3.3 core renderer over SDL windows. The thread that opens it (the rendering worker)
// owns the main context; the "EGL worker" owns a second one that shares its objects.
class Renderer : public gpu::Renderer {
public:
	// The GLSL profile of the shader generator; the engine passes 1 ("#version 330 core").
	explicit Renderer(int32_t glsl_profile = 1);
	~Renderer() override;

	using gpu::Renderer::CreateBuffer;
	using gpu::Renderer::NewBuffer;

	gpu::Buffer *NewBuffer() override;
	uint64_t GetBufferSize(gpu::Buffer *buffer) override;
	void *MapBuffer(gpu::Buffer *buffer) override;
	void UnmapBuffer(gpu::Buffer *buffer) override;
	bool UpdateBuffer(gpu::Buffer *buffer, const void *data, size_t offset, size_t size) override;
	bool CreateBuffer(gpu::Buffer *buffer, const void *data, size_t size, gpu::Buffer::Type type,
	                  gpu::Buffer::Usage usage) override;
	void FreeBuffer(gpu::Buffer *buffer) override;

	using gpu::Renderer::BlitTexture;
	using gpu::Renderer::BlitTextureBackground;
	using gpu::Renderer::CreateTexture;
	using gpu::Renderer::NewTexture;

	gpu::Texture *NewTexture(const char *name) override;
	void ConfigureTextureAsShadowMap(gpu::Texture *texture) override;
	bool CreateTexture(gpu::Texture *texture, const void *data, uint64_t size, int32_t width, int32_t height,
	                   gpu::Texture::Format format, gpu::Texture::AA aa, gpu::Texture::Usage usage,
	                   bool mipmaps) override;
	void FreeTexture(gpu::Texture *texture) override;
	bool LoadNativeTexture(gpu::Texture *texture, const char *path) override;
	const char *GetNativeTextureExt() const override { return "dds,pvr"; }
	void BlitTexture(gpu::Texture *texture, const void *data, uint64_t size, uint32_t width, uint32_t height,
	                 uint32_t x, uint32_t y) override;
	void ResizeTexture(gpu::Texture *texture, uint32_t width, uint32_t height) override;
	void BlitTextureBackground(gpu::Texture *texture, const void *data, uint64_t size, uint32_t width, uint32_t height,
	                           uint32_t x, uint32_t y, int flags) override;
	bool CaptureTexture(const gpu::Texture *texture, Picture &picture) override;
	void GenerateTextureMipmap(gpu::Texture *texture) override;

	// Shader programs and their uniforms (gl_shaders.cpp, gl_shader_uniforms.cpp).
	bool ConvertShader(core::Shader &shader, string &vertex, string &pixel) override;
	gpu::IShaderCompiler *GetShaderCompiler() override { return &shader_compiler; }
	gpu::Shader *NewShader(const string &name) override;
	void FreeShader(gpu::Shader *shader) override;
	gpu::ShaderVariable GetShaderVariable(const char *name) override;
	gpu::ShaderVariable GetShaderBuiltin(uint32_t index) override;
	void SetShaderInt(const gpu::ShaderVariable &handle, const int32_t *values, uint32_t count) override;
	void SetShaderInt2(const gpu::ShaderVariable &handle, const int32_t *values, uint32_t count) override;
	void SetShaderInt3(const gpu::ShaderVariable &handle, const int32_t *values, uint32_t count) override;
	void SetShaderInt4(const gpu::ShaderVariable &handle, const int32_t *values, uint32_t count) override;
	void SetShaderUnsigned(const gpu::ShaderVariable &handle, const uint32_t *values, uint32_t count) override;
	void SetShaderUnsigned2(const gpu::ShaderVariable &handle, const uint32_t *values, uint32_t count) override;
	void SetShaderUnsigned3(const gpu::ShaderVariable &handle, const uint32_t *values, uint32_t count) override;
	void SetShaderUnsigned4(const gpu::ShaderVariable &handle, const uint32_t *values, uint32_t count) override;
	void SetShaderFloat(const gpu::ShaderVariable &handle, const float *values, uint32_t count) override;
	void SetShaderFloat2(const gpu::ShaderVariable &handle, const float *values, uint32_t count) override;
	void SetShaderFloat3(const gpu::ShaderVariable &handle, const float *values, uint32_t count) override;
	void SetShaderFloat4(const gpu::ShaderVariable &handle, const float *values, uint32_t count) override;
	void SetShaderMatrix3(const gpu::ShaderVariable &handle, const Matrix3 *values, uint32_t count) override;
	void SetShaderMatrix4(const gpu::ShaderVariable &handle, const Matrix4 *values, uint32_t count) override;
	void SetShaderMatrix44(const gpu::ShaderVariable &handle, const Matrix44 *values, uint32_t count) override;
	void SetShaderTexture(const gpu::ShaderVariable &handle, gpu::Texture *texture) override;
	void SetShaderSystemBuiltins(float clock, const iVector2 &internal_resolution, float fx_scale,
	                             const float *ambient_color, bool forward, bool fog, const float *fog_color,
	                             float fog_near, float fog_far, gpu::Texture *depth) override;
	void SetShaderViewBuiltins(const Matrix4 &camera, const float *view_state) override;
	void SetShaderTransformBuiltins(const Matrix44 &projection, const Matrix4 &inverse_view, const Matrix4 &view,
	                                const Matrix4 *models, const Matrix4 *inverse_models, const void *, const void *,
	                                const Matrix4 *previous_models, uint32_t count) override;
	void SetShaderLightBuiltins(const Matrix4 &light, const float *diffuse, const float *specular, float range,
	                            float fade_margin, float cone_angle, float cone_edge_angle, gpu::Texture *projection,
	                            const Matrix4 &camera, gpu::Texture *shadow, float shadow_offset,
	                            float inverse_shadow_map_size, const float *shadow_color, uint32_t split_count,
	                            const Matrix4 *split_views, const Matrix44 *split_projections,
	                            const float *split_distances) override;
	void SetShaderSkinBuiltins(const gpu::SkinMatrices &skin, uint32_t count, const uint16_t *palette) override;
	void SetShaderPickingIdBuiltin(uint32_t id) override;
	void SetShaderVariables(const gpu::ShaderValue *values, uint32_t count) override;

	TypeValue GetCapability(uint32_t id) override;
	// Through GL_NVX_gpu_memory_info or GL_ATI_meminfo when the context offers either.
	uint64_t GetAvailableVideoMemory() override;

	gpu::Window *NewOutputWindow(uint32_t width, uint32_t height, int8_t bits_per_pixel,
	                             vx::Window::Visibility visibility, vx::Window::Handle handle) override;
	gpu::Window *GetOutputWindow(vx::Window::Handle handle) override;
	void UpdateOutputWindow(gpu::Window *window = nullptr) override;
	void SetOutputWindow(gpu::Window *window) override;
	void FreeOutputWindow(gpu::Window *window) override;

	const char *GetName() const override { return "EGL"; }
	const char *GetDescription() const override { return "OpenGL 3.0/ES renderer"; }
	const char *GetVersion() const override { return "1.0"; }

	bool OpenBackend(uint32_t width, uint32_t height, int8_t bits_per_pixel, vx::Window::Visibility visibility,
	                 vx::Window::Handle handle, bool debug) override;
	void CloseBackend() override;
	void BindContextHere() override;
	bool IsContextBoundHere() const override;

	void DrawFrame() override;
	void ShowFrame() override;
	void SetVSync(bool enable) override;

	void SetFillMode(FillMode mode) override;
	void SetCullFunc(CullFunc func) override;
	void EnableCulling(bool on) override;
	void SetDepthFunc(DepthFunc func) override;
	void EnableDepthTest(bool on) override;
	void EnableDepthWrite(bool on) override;
	void SetBlendFunc(BlendFunc source, BlendFunc destination) override;
	void EnableBlending(bool on) override;
	void EnableAlphaToCoverage(bool on) override;
	void SetColorMask(bool red, bool green, bool blue, bool alpha) override;
	void SetPolygonDepthOffset(float factor, float units) override;

	void SetIndexSource(gpu::Buffer *buffer) override;
	void SetVertexSource(gpu::Buffer *buffer, const gpu::VertexLayout &layout) override;
	gpu::Shader *GetShader() const override { return current_shader; }
	bool SetShader(gpu::Shader *shader) override;

	void ClearClippingPlane() override {}
	void SetClippingPlane(const Vector3 &, const Vector3 &) override {}
	void ClearClippingRect() override;
	void SetClippingRect(const fRect &rect) override;
	void SetViewport(const fRect &rect) override;

	void Clear(const Color &color, float depth, ClearFunction flags) override;
	void DrawIndexed(gpu::PrimitiveType primitive, uint32_t index_count, gpu::ValueType index_type,
	                 uint32_t first_index) override;
	void DrawIndexedInstanced(uint32_t instance_count, gpu::Buffer *instance_buffer, gpu::PrimitiveType primitive,
	                          uint32_t index_count, gpu::ValueType index_type) override;
	bool CaptureFramebuffer(Picture &picture) override;

	// Render targets (gl_render_targets.cpp).
	gpu::RenderTarget *NewRenderTarget() override;
	bool CreateRenderTarget(gpu::RenderTarget *target) override;
	void FreeRenderTarget(gpu::RenderTarget *target) override;
	void SetRenderTarget(gpu::RenderTarget *target = nullptr) override;
	bool CheckRenderTarget() override;
	void BlitRenderTarget(gpu::RenderTarget *source, gpu::RenderTarget *destination, const iRect &from, const iRect &to,
	                      bool color = true, bool depth = true) override;
	void ReadRenderTargetColorPixels(gpu::RenderTarget *target, void *pixels, const iRect &rect) override;
	// The frame buffer bound to GL_FRAMEBUFFER last; 0 for the window's.
	uint32_t GetBoundFrameBuffer() const { return bound_frame_buffer; }
	void ReleaseBuiltinState() override;

	// Vertex attribute arrays enabled now, one bit per location.
	uint32_t GetEnabledAttributes() const { return enabled_attributes; }
	// Forgets the index buffer and the arrays that the draw sources bound last, so that the next
	// SetIndexSource and SetVertexSource bind theirs again: for code that changed the vertex
	// array's bindings or attribute arrays with GL calls of its own.
	void ForgetDrawSources();

	// Texture units (gl_texture_units.cpp). The unit that now holds the texture with this sampler
	// state; 0 for a texture without GL name.
	uint32_t BindTextureUnit(gpu::Texture *texture, core::SamplerState sampler);
	// Empties the first count units (all when 0): their textures are let go and their sampler
	// states reset, so that the next draw binds its textures again. The ages stay.
	void ResetTextureUnits(uint32_t count);
	const TextureUnit &GetTextureUnit(uint32_t unit) const { return texture_units[unit]; }

	// Background work for the EGL worker; it owns the call from here on.
	void QueueOnWorker(stored_call *call) { worker.Queue(call); }
	WorkerThread::State GetWorkerState() const { return worker.GetState(); }
	WorkerThread &GetWorker() { return worker; }
	int32_t GetGlslProfile() const { return glsl_profile; }
	bool HasContext() const { return main_context != nullptr; }
	uint32_t GetVertexArray() const { return vertex_array; }
	// A new GL object for the texture holding the file's images; false (logged) when GL refuses them.
	bool UploadTextureFile(Texture *texture, const gpu::TextureFile &file, const uint8_t *bytes, const char *path);

private:
	// A window closed by its user is destroyed right after: the context leaves it first.
	void OnWindowClosing(vx::Window *record);
	// The output window of this renderer behind the interface pointer, or null.
	Window *Find(gpu::Window *window) const;

	int32_t glsl_profile;
	Context *main_context = nullptr;
	Context *worker_context = nullptr;
	uint32_t vertex_array = 0;
	WorkerThread worker;
	uint32_t bound_frame_buffer = 0;
	// Texture and render buffer names deleted so far (on any thread): a render target's record of
	// its attachments holds only while this stays the count it recorded.
	std::atomic<uint32_t> texture_deletions{0};

	// Makes unit 0 active and binds the texture there for the back end's own work.
	void BindForWork(Texture *texture, uint32_t target);
	// Empties every unit that holds the texture, whose GL object changed or went.
	void DropTextureUnits(const gpu::Texture *texture);

	ShaderCompiler shader_compiler{this};
	shared_ptr<gpu::Shader> current_shader;
	// The current shader as one of our programs, for the uniform setters; null for any other.
	Shader *current_program = nullptr;
	// The current shader's inputs, looked up once when it is set.
	const ShaderInputs *current_inputs = nullptr;
	uint32_t enabled_attributes = 0;
	// What SetVertexSource fed the vertex array last: a buffer's GL name (0: nothing known), its
	// layout, and the input locations of the shader it was fed for. While all three stay the
	// same, the arrays hold them already and a draw sets nothing again.
	struct FedArrays {
		uint32_t gl_name = 0;
		gpu::VertexLayout layout;
		int8_t locations[ShaderInputs::semantic_count] = {};
	} fed_arrays;
	// Set when other code may have switched arrays: the next feed enables every array it uses.
	bool arrays_unsure = false;
	// The index buffer the vertex array holds (binding an index buffer anywhere replaces it), so
	// that a draw is checked against its size: GL reads past the storage without a word.
	Buffer *bound_index_buffer = nullptr;
	// Binds the buffer to its target, remembering an index buffer.
	void BindBuffer(Buffer *buffer);
	// True when indices [first, first + count) of the type lie inside the bound index buffer;
	// logs the refused draw otherwise.
	bool IndexRangeFits(const char *operation, uint32_t first, uint32_t count, gpu::ValueType type);
	TextureUnit texture_units[texture_unit_count];
};

} // namespace vx::egl
