#pragma once

#include "engine/renderer/gl/gl_shader.h"
#include "engine/renderer/gl/gl_texture_units.h"
#include "engine/renderer/gl/worker_thread.h"
#include "engine/renderer/renderer.h"

#include <cstdint>

namespace vx::egl {

struct Context;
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

	// Shader programs and their uniforms (gl_shaders.cpp, gl_shader_uniforms.cpp).
	bool ConvertShader(core::Shader &shader, string &vertex, string &pixel) override;
	gpu::IShaderCompiler *GetShaderCompiler() override { return &shader_compiler; }
	gpu::Shader *NewShader(const string &name) override;
	void FreeShader(gpu::Shader *shader) override;
	bool SetShader(gpu::Shader *shader) override;
	gpu::Shader *GetShader() const override { return current_shader; }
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
	void SetShaderSystemBuiltins(float clock, const iVector2 &internal_resolution, float fx_scale, const float *ambient_color,
	                             bool forward, bool fog, const float *fog_color, float fog_near, float fog_far,
	                             gpu::Texture *depth) override;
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
	// The unit that now holds the texture with this sampler state; 0 for a texture without GL name.
	uint32_t BindTextureUnit(gpu::Texture *texture, core::SamplerState sampler);
	// Empties the first count units.
	void ResetTextureUnits(uint32_t count);
	const TextureUnit &GetTextureUnit(uint32_t unit) const { return texture_units[unit]; }

	TypeValue GetCapability(uint32_t id) override;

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

	void DrawFrame() override;
	void ShowFrame() override;
	void SetVSync(bool enable) override;

	// Background work for the EGL worker; it owns the call from here on.
	void QueueOnWorker(stored_call *call) { worker.Queue(call); }
	WorkerThread::State GetWorkerState() const { return worker.GetState(); }
	WorkerThread &GetWorker() { return worker; }
	int32_t GetGlslProfile() const { return glsl_profile; }
	bool HasContext() const { return main_context != nullptr; }
	uint32_t GetVertexArray() const { return vertex_array; }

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
	ShaderCompiler shader_compiler{this};
	shared_ptr<gpu::Shader> current_shader;
	TextureUnit texture_units[texture_unit_count];
};

} // namespace vx::egl
