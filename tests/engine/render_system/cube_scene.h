#pragma once

// The first scene of every frame test: a render system initialised over a renderer on a hidden
// 64 x 64 window, a camera at the origin looking along +Z with a 90 degree perspective, and a cube
// of side 2 from the Plus generator with the default material, converted through the render
// system's caches. Free of the test framework, so that benchmarks draw it too. Open, Draw and
// Close run on the thread that owns the graphics context (the renderer's worker once task workers
// exist).

#include "engine/math/projection.h"
#include "engine/picture/picture.h"
#include "engine/plus/plus.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_primitive.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/gl/gl_renderer.h"

namespace vx::render::test {

inline constexpr int kCubeSceneSide = 64;

class CubeScene {
public:
	// False when the renderer cannot open.
	bool Open() {
		renderer = new egl::Renderer;
		if (!renderer->Open(kCubeSceneSide, kCubeSceneSide, 32, vx::Window::Hidden))
			return false;
		system = new RenderSystem;
		if (!system->Initialize(renderer.get()))
			return false;
		system->SetRenderTechnique(RenderSystem::TechniqueForward);
		return true;
	}
	void Close() {
		system.reset();
		renderer.reset();
	}

	// From any thread: the cube, cached under its generated name, not ready before its
	// conversion and its default material have loaded.
	sGeometry LoadCube(bool use_cache = true) {
		Plus plus;
		shared_ptr<core::Geometry> cube(plus.CreateCube(2, 2, 2));
		return cube ? system->CreateGeometry(cube.get(), use_cache) : nullptr;
	}

	// The geometry at world drawn in the constant pass of the forward technique into the compose
	// target, read back top row first.
	Picture Draw(Geometry *geometry, const Matrix4 &world, const Color &ambient, const Color &clear) {
		renderer->SetRenderTarget(system->GetComposeRenderTarget());
		renderer->SetViewport(fRect(0, 0, kCubeSceneSide, kCubeSceneSide));
		renderer->SetDefaultStates();
		renderer->Clear(clear, 1, gpu::Renderer::ClearAll);
		system->SetView(Matrix4::Identity, ComputePerspectiveProjectionMatrix(0.1f, 100, 1, Vector2(1, 1)));
		system->SetAmbientColor(ambient);
		PrimitiveLists lists;
		if (Geometry *chosen = Geometry::SelectLod(geometry, world, Matrix4::Identity, IRenderable::ContextDefault))
			chosen->GetRenderPrimitives(world, 0, nullptr, lists, IRenderable::ContextDefault);
		RenderPass pass;
		pass.pass = RenderPass::Opaque;
		pass.shader = RenderPass::FS_Constant;
		vector<RenderPrimitive> &opaque = lists.primitives[RenderPass::Opaque];
		DrawRenderPrimitives(system.get(), opaque.data(), opaque.size(), pass);
		lists.Clear();
		renderer->SetShader(nullptr);
		renderer->SetRenderTarget(nullptr);
		Picture picture;
		renderer->CaptureTexture(system->GetComposeTexture(0), picture);
		return picture;
	}

	shared_ptr<egl::Renderer> renderer;
	shared_ptr<RenderSystem> system;
};

} // namespace vx::render::test
