/*
 * Keeps buffers as byte vectors keyed by buffer pointer, remembers the last value given to each
 * recorded state, and copies all of it into a Draw record whenever DrawIndexed is called. Because
 * the copy is made at that moment, a draw can still be inspected after its buffers have been
 * mapped again and overwritten. The refuse flags make buffer creation, mapping or shader binding
 * fail, to drive the error paths of the code above. The fixture opens the recorder before
 * initialising the render system over it; a test then draws and collects the records with Take.
 */
#pragma once

// A renderer without a graphics API that keeps the bytes of every buffer and records each draw
// with the indices and vertices it reads, the program current then and the states around it;
// a render system initialised over it for the 2D core shaders, with the core archive mounted.

#include "engine/io/filesystem.h"
#include "engine/render_system/immediate_vertex.h"
#include "engine/render_system/render_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/renderer/recording_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vx::render::test {

class ImmediateRecorder : public vx::test::RecordingRenderer {
public:
	// A snapshot that owns its bytes, apart from the texture, which is a plain pointer meant for
	// comparing identity.
	struct Draw {
		std::string shader; // file name of the current program, "" for none
		gpu::PrimitiveType primitive;
		uint32_t index_count;
		gpu::ValueType index_type;
		std::vector<uint16_t> indices;
		std::vector<uint8_t> vertex_bytes; // the whole vertex buffer
		uint32_t stride;
		gpu::Texture *texture;
		Matrix4 world;
		// Engine values uploaded since the previous draw, and the ambient they carried.
		bool engine_values;
		Color ambient;
		bool blending, depth_test, depth_write;
		gpu::Renderer::BlendFunc blend_source, blend_destination;

		// Vertex i in the render system's immediate layout.
		ImmediateVertex Vertex(uint32_t i) const {
			// A vertex that does not lie wholly inside the buffer comes back zeroed. The position
			// is computed from the size of ImmediateVertex, not from stride, so this suits only
			// draws in that layout.
			ImmediateVertex v{};
			if ((i + 1) * sizeof v <= vertex_bytes.size())
				std::memcpy(&v, vertex_bytes.data() + i * sizeof v, sizeof v);
			return v;
		}
		// Float f of vertex i in a layout of floats.
		float Float(uint32_t i, uint32_t f) const {
			float value = 0;
			// With a stride of 16, float 2 of vertex 3 starts at byte 3 * 16 + 2 * 4 = 56.
			std::memcpy(&value, vertex_bytes.data() + i * stride + f * 4, 4);
			return value;
		}
	};

	bool CreateBuffer(gpu::Buffer *buffer, const void *data, size_t size, gpu::Buffer::Type,
	                  gpu::Buffer::Usage) override {
		// Logged before the refusal, so a failed attempt still shows in calls. A refused buffer
		// gets no storage entry, so its size reads 0 and mapping it returns null.
		calls.push_back("CreateBuffer " + std::to_string(size));
		if (refuse_buffers)
			return false;
		std::vector<uint8_t> &bytes = storage[buffer];
		// Bytes the caller never writes keep this nonzero fill, so they cannot pass for deliberate
		// zeros.
		bytes.assign(size, 0xCD);
		if (data)
			std::memcpy(bytes.data(), data, size);
		return true;
	}
	uint64_t GetBufferSize(gpu::Buffer *buffer) override {
		const auto found = storage.find(buffer);
		return found == storage.end() ? 0 : found->second.size();
	}
	void *MapBuffer(gpu::Buffer *buffer) override {
		calls.push_back("MapBuffer");
		if (refuse_maps || !storage.count(buffer))
			return nullptr;
		// Fresh storage: nothing of the previous contents shows through.
		std::vector<uint8_t> &bytes = storage[buffer];
		std::fill(bytes.begin(), bytes.end(), uint8_t(0xCD));
		// The pointer leads straight into the stored bytes, so UnmapBuffer has nothing to copy
		// back.
		return bytes.data();
	}
	void UnmapBuffer(gpu::Buffer *) override { calls.push_back("UnmapBuffer"); }
	bool UpdateBuffer(gpu::Buffer *buffer, const void *data, size_t offset, size_t size) override {
		calls.push_back("UpdateBuffer " + std::to_string(offset) + " " + std::to_string(size));
		auto found = storage.find(buffer);
		// A range past the end is refused whole: 8 bytes at offset 8 of a 12-byte buffer change
		// nothing and return false.
		if (found == storage.end() || offset + size > found->second.size())
			return false;
		std::memcpy(found->second.data() + offset, data, size);
		return true;
	}
	void SetIndexSource(gpu::Buffer *buffer) override { index_source = buffer; }
	void SetVertexSource(gpu::Buffer *buffer, const gpu::VertexLayout &layout) override {
		vertex_source = buffer;
		vertex_layout = layout;
	}
	bool SetShader(gpu::Shader *shader) override {
		// The shader becomes current even when the result is false, so GetShader and later draws
		// report the one last asked for.
		current = shader;
		return shader && shader->IsReady() && !refuse_shaders;
	}
	gpu::Shader *GetShader() const override { return current; }
	gpu::ShaderVariable GetShaderVariable(const char *name) override {
		gpu::ShaderVariable v;
		v.named = true;
		// Only u_tex gets index 0. The -1 of other names makes SetShaderTexture ignore them, so
		// bound_texture follows u_tex alone.
		v.index = std::string(name) == "u_tex" ? 0 : -1;
		return v;
	}
	void SetShaderTexture(const gpu::ShaderVariable &v, gpu::Texture *texture) override {
		if (v.index == 0)
			bound_texture = texture;
	}
	void SetShaderSystemBuiltins(float, const iVector2 &, float, const float *ambient, bool, bool, const float *, float,
	                             float, gpu::Texture *) override {
		// Stays set until the next DrawIndexed, which copies it and resets it. The ambient itself
		// is kept, so later draws repeat the last one uploaded.
		engine_values = true;
		uploaded_ambient = Color(ambient[0], ambient[1], ambient[2], 1);
	}
	void EnableBlending(bool on) override { blending = on; }
	void SetBlendFunc(BlendFunc s, BlendFunc d) override {
		blend_source = s;
		blend_destination = d;
	}
	void EnableDepthTest(bool on) override { depth_test = on; }
	void EnableDepthWrite(bool on) override { depth_write = on; }
	void DrawIndexed(gpu::PrimitiveType primitive, uint32_t count, gpu::ValueType type, uint32_t first) override {
		Draw d{};
		d.shader = current ? current->GetName().text() : "";
		// Keeps what follows the last slash: "a/b.c" becomes "b.c".
		const size_t slash = d.shader.rfind('/');
		if (slash != std::string::npos)
			d.shader = d.shader.substr(slash + 1);
		d.primitive = primitive;
		d.index_count = count;
		d.index_type = type;
		const std::vector<uint8_t> &indices = storage[index_source];
		// Indices are read as 16-bit values whatever the type says. The loop stops at the end of
		// the buffer, so a draw of 6 from first 3 needs 18 bytes; with fewer, indices comes out
		// shorter than index_count.
		for (uint32_t i = 0; i < count && (first + i + 1) * 2 <= indices.size(); ++i) {
			uint16_t index;
			std::memcpy(&index, indices.data() + (first + i) * 2, 2);
			d.indices.push_back(index);
		}
		d.vertex_bytes = storage[vertex_source];
		d.stride = vertex_layout.stride;
		d.texture = bound_texture;
		d.world = GetWorldMatrix();
		d.engine_values = engine_values;
		d.ambient = uploaded_ambient;
		d.blending = blending;
		d.depth_test = depth_test;
		d.depth_write = depth_write;
		d.blend_source = blend_source;
		d.blend_destination = blend_destination;
		engine_values = false;
		draws.push_back(std::move(d));
	}

	std::map<gpu::Buffer *, std::vector<uint8_t>> storage;
	std::vector<Draw> draws;
	bool refuse_buffers = false, refuse_maps = false, refuse_shaders = false;
	bool blending = false, depth_test = true, depth_write = true;
	BlendFunc blend_source = BlendOne, blend_destination = BlendZero;

private:
	gpu::Buffer *index_source = nullptr;
	gpu::Buffer *vertex_source = nullptr;
	gpu::VertexLayout vertex_layout;
	gpu::Shader *current = nullptr;
	gpu::Texture *bound_texture = nullptr;
	bool engine_values = false;
	Color uploaded_ambient;
};

// A render system initialised for 2D drawing over a recorder.
class ImmediateFixture : public ::testing::Test {
protected:
	void SetUp() override {
		vx::test::RegisterTypesOnce();
		SetFilesystem(&filesystem);
		renderer = new ImmediateRecorder;
		ASSERT_TRUE(renderer->Open(64, 64));
		system = new RenderSystem;
		ASSERT_TRUE(system->Initialize(renderer.get(), false));
		ASSERT_TRUE(system->IsInitialized());
		// Drops the calls made during initialisation, so that a test's log starts with its own.
		renderer->calls.clear();
	}
	void TearDown() override {
		// The render system goes before the renderer it was initialised over, and the filesystem
		// is unmounted after both.
		system.reset();
		renderer.reset();
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}
	// The draws since the last take.
	std::vector<ImmediateRecorder::Draw> Take() { return std::exchange(renderer->draws, {}); }

	// Declared first, so it is destroyed after the other members.
	vx::test::RecordedLog log;
	io::Filesystem filesystem;
	shared_ptr<ImmediateRecorder> renderer;
	shared_ptr<RenderSystem> system;
};

} // namespace vx::render::test
