#pragma once

// A render system beside a renderer opened on a hidden 64 x 64 window on this thread, a process
// filesystem with nothing mounted, and a recorded log. Without a task system every shader compiles
// while it is loaded.

#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/renderer/gl/open_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vx::render {

// Reaches what no public operation changes: the capability bits stay set otherwise.
struct RenderSystemTestAccess {
	static void SetCapabilityFlags(RenderSystem &system, uint8_t flags) { system.capability_flags = flags; }
	static void SetEffectsScale(RenderSystem &system, uint32_t scale) { system.settings.SetEffectsScale(scale); }
	// Without initialising: no core shader, target or buffer is made.
	static void SetRenderer(RenderSystem &system, gpu::Renderer *renderer) { system.renderer = renderer; }
	// Without recreating the technique's targets.
	static void SetTechnique(RenderSystem &system, RenderSystem::RenderTechnique technique) {
		system.technique = technique;
	}
	static void SetCoreShader(RenderSystem &system, CoreShader which, gpu::Shader *shader) {
		system.core_shaders[which] = shader;
	}
	static gpu::ResourceCache &MaterialCache(RenderSystem &system) { return system.material_cache; }
	static gpu::Buffer *QuadIndexBuffer(RenderSystem &system) { return system.quad_index_buffer.get(); }
	static gpu::Buffer *QuadVertexBuffer(RenderSystem &system) { return system.quad_vertex_buffer.get(); }
	static gpu::Buffer *CubeIndexBuffer(RenderSystem &system) { return system.cube_index_buffer.get(); }
	static gpu::Buffer *ImmediateIndexBuffer(RenderSystem &system) { return system.immediate_index_buffer.get(); }
	static gpu::Buffer *ImmediateVertexBuffer(RenderSystem &system) { return system.immediate_vertex_buffer.get(); }
	static gpu::Buffer *InstanceBuffer(RenderSystem &system) { return system.instance_buffer.get(); }
};

namespace test {

class RenderSystemFixture : public ::testing::Test {
protected:
	void SetUp() override {
		vx::test::RegisterTypesOnce();
		SetFilesystem(&filesystem);
		renderer = new egl::Renderer;
		ASSERT_TRUE(renderer->Open(64, 64, 32, vx::Window::Hidden));
		system = new RenderSystem;
	}
	void TearDown() override {
		system.reset();
		renderer.reset();
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}

	// The log lines since the last call that start with the text.
	std::vector<std::string> Lines(const std::string &start) { return log.Take(start); }
	// Whether the bound-now frame buffer of the target is complete; binds the window again after.
	bool IsComplete(gpu::RenderTarget *target) {
		if (!target)
			return false;
		renderer->SetRenderTarget(target);
		const bool complete = renderer->CheckRenderTarget();
		renderer->SetRenderTarget(nullptr);
		return complete;
	}

	vx::test::RecordedLog log;
	io::Filesystem filesystem;
	shared_ptr<egl::Renderer> renderer;
	shared_ptr<RenderSystem> system;
};

} // namespace test
} // namespace vx::render
