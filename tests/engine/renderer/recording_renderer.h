/*
 * Implements the back-end operations so that they succeed at once, and turns drawing, state and
 * texture calls into text lines in calls, which a test compares as a whole to check arguments and
 * order together. Opening and buffer creation succeed without leaving a line. Shaders take another
 * path: CreateShader stores the program and settles the shader, or keeps it until SettleHeld. The
 * lock covers the stored programs and held shaders, while calls and written have none and are
 * meant for one thread at a time.
 */
#pragma once

// A renderer without a graphics API that records what its callers ask of it.

#include "engine/renderer/renderer.h"
#include "engine/renderer/shader_language/core_shader.h"

#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {

using vx::gpu::Buffer;
using vx::gpu::Renderer;
using vx::gpu::Texture;

// A back end that records the operations the base's drawing and state helpers call, in order.
class RecordingRenderer : public Renderer {
public:
	using Renderer::CreateTexture;
	using Renderer::NewTexture;

	bool OpenBackend(uint32_t, uint32_t, int8_t, vx::Window::Visibility, vx::Window::Handle, bool) override {
		return true;
	}
	bool CreateBuffer(Buffer *, const void *, size_t, Buffer::Type, Buffer::Usage) override { return true; }
	bool UpdateBuffer(Buffer *buffer, const void *data, size_t offset, size_t size) override {
		calls.push_back("UpdateBuffer " + Which(buffer) + " " + std::to_string(offset) + " " + std::to_string(size));
		// Keeps only the latest upload, read as floats: 80 bytes become 20 values. The data must
		// therefore really hold floats.
		written.assign(static_cast<const float *>(data), static_cast<const float *>(data) + size / sizeof(float));
		return true;
	}
	void SetIndexSource(Buffer *buffer) override { calls.push_back("SetIndexSource " + Which(buffer)); }
	void SetVertexSource(Buffer *buffer, const vx::gpu::VertexLayout &layout) override {
		// Layouts are told apart by comparing their bytes, so a layout counts as PositionUV0 only
		// if it matches that constant completely.
		const bool uv = std::memcmp(&layout, &vx::gpu::VertexLayoutPositionUV0, sizeof(layout)) == 0;
		calls.push_back("SetVertexSource " + Which(buffer) + (uv ? " PositionUV0" : " other"));
	}
	void DrawIndexed(vx::gpu::PrimitiveType primitive, uint32_t count, vx::gpu::ValueType type,
	                 uint32_t first) override {
		// Enumerators are recorded as numbers: "DrawIndexed 1 6 3 0" is primitive 1, 6 indices,
		// index type 3, starting at 0.
		calls.push_back("DrawIndexed " + std::to_string(primitive) + " " + std::to_string(count) + " " +
		                std::to_string(type) + " " + std::to_string(first));
	}
	void EnableDepthTest(bool on) override { calls.push_back("EnableDepthTest " + std::to_string(on)); }
	void SetDepthFunc(DepthFunc func) override { calls.push_back("SetDepthFunc " + std::to_string(func)); }
	void EnableCulling(bool on) override { calls.push_back("EnableCulling " + std::to_string(on)); }
	void SetCullFunc(CullFunc func) override { calls.push_back("SetCullFunc " + std::to_string(func)); }
	void EnableBlending(bool on) override { calls.push_back("EnableBlending " + std::to_string(on)); }
	void SetBlendFunc(BlendFunc s, BlendFunc d) override {
		calls.push_back("SetBlendFunc " + std::to_string(s) + " " + std::to_string(d));
	}
	bool CreateTexture(Texture *, const void *data, uint64_t size, int32_t width, int32_t height,
	                   Texture::Format format, Texture::AA aa, Texture::Usage usage, bool mipmaps) override {
		// The first word tells whether initial pixels were passed. Then come byte size,
		// dimensions, format, antialiasing, usage and the mipmap flag.
		calls.push_back("CreateTexture " + std::string(data ? "data " : "none ") + std::to_string(size) + " " +
		                std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(format) + " " +
		                std::to_string(aa) + " " + std::to_string(usage) + " " + std::to_string(mipmaps));
		return true;
	}

	std::string Which(Buffer *buffer) const {
		// Names the base's own quad buffers by identity. A null buffer gives "other" only while
		// the quad buffers exist; with no index buffer yet, null would match it.
		return buffer == quad_index_buffer.get() ? "index" : buffer == quad_vertex_buffer.get() ? "vertex" : "other";
	}

	// Records the program and settles it as the task system would after compiling: Ready, or Failed
	// for a name in fail_names. Safe from several threads.
	void CreateShader(vx::gpu::Shader *shader, const vx::shared_ptr<vx::core::Shader> &program) override {
		if (!shader || !program)
			return;
		bool fail = false;
		{
			// The lock is released before the shader changes state, so that whatever the change
			// sets off can call back here without blocking on a mutex that is already held.
			std::lock_guard<std::mutex> held(programs_lock);
			programs.push_back(program);
			for (const std::string &name : fail_names)
				fail = fail || name == program->name.text();
			if (hold_compilations) {
				// The stored reference keeps the shader alive while it waits, even if the caller
				// lets go of it. Holding comes before the fail_names result, which is not kept.
				held_shaders.push_back(vx::shared_ptr<vx::gpu::Shader>(shader));
				return;
			}
		}
		if (fail)
			shader->SetFailed();
		else
			shader->SetReady();
	}
	// Settles the compilations held so far: Ready.
	void SettleHeld() {
		std::vector<vx::shared_ptr<vx::gpu::Shader>> settling;
		{
			std::lock_guard<std::mutex> held(programs_lock);
			// Swapping empties the held list under the lock and lets the shaders settle outside
			// it. A shader held after this point waits for the next call.
			settling.swap(held_shaders);
		}
		for (vx::gpu::Shader *shader : settling)
			shader->SetReady();
	}
	std::vector<vx::shared_ptr<vx::core::Shader>> TakePrograms() {
		std::lock_guard<std::mutex> held(programs_lock);
		// Moving the vector out leaves the member empty, so each recorded program is handed out
		// once.
		return std::move(programs);
	}

	std::vector<std::string> calls;
	std::vector<float> written;
	std::vector<std::string> fail_names;
	// Compilations wait for SettleHeld while set.
	bool hold_compilations = false;

private:
	std::mutex programs_lock;
	std::vector<vx::shared_ptr<vx::core::Shader>> programs;
	std::vector<vx::shared_ptr<vx::gpu::Shader>> held_shaders;
};

} // namespace vx::test
