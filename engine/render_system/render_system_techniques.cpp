/*
 * Rebuilds the textures and frame buffer attachments that a render technique draws into, whenever
 * the technique or the internal resolution changes. SetInternalResolution stores a size and hands
 * over to SetRenderTechnique, which drops the old textures, settles the size and the sample count,
 * makes the new textures, attaches them, and last has the cached surface shaders prepare what they
 * lack. The main and compose render targets are mostly kept and only given new attachments.
 */
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/render_system/render_system.h"

#include <cstdint>

namespace vx::render {
namespace {

const auto kTargetTexture = gpu::Texture::Usage(gpu::Texture::IsRenderTarget | gpu::Texture::IsShaderResource);

// The multi-sample level of a sample count.
gpu::Texture::AA AAFromSamples(uint32_t samples) {
	// Counts between two levels go up to the next one: 5 samples give MSAA8x and 3 give MSAA4x. 0
	// and 1 give no multi-sampling, and anything above 8 gives MSAA16x.
	const float s = float(samples);
	if (s > 8)
		return gpu::Texture::MSAA16x;
	if (s > 4)
		return gpu::Texture::MSAA8x;
	if (s > 2)
		return gpu::Texture::MSAA4x;
	if (s > 1)
		return gpu::Texture::MSAA2x;
	return gpu::Texture::NoAA;
}

// The renderer can blit between frame buffers and store multi-sample images.
bool HasMultisampleTargets(const gpu::Renderer &renderer) { return (renderer.GetCapabilityFlags() & 1) != 0; }

} // namespace

shared_ptr<gpu::RenderTarget> RenderSystem::NewRenderTarget(gpu::Renderer &r) {
	shared_ptr<gpu::RenderTarget> target(r.NewRenderTarget());
	r.CreateRenderTarget(target.get());
	return target;
}

shared_ptr<gpu::Texture> RenderSystem::NewTechniqueTexture(const char *name, const iVector2 &size,
                                                           gpu::Texture::Format format, gpu::Texture::AA aa) {
	shared_ptr<gpu::Texture> texture(renderer->NewTexture(name));
	renderer->CreateTexture(texture.get(), nullptr, 0, size.x, size.y, format, aa, kTargetTexture, true);
	return texture;
}

// Clears only the textures that some techniques leave unused. The compose and frame copy textures
// are not here because SetRenderTechnique replaces them on every call.
void RenderSystem::ReleaseTechniqueTextures() {
	for (shared_ptr<gpu::Texture> &texture : t_gbuffer)
		texture = nullptr;
	t_depth = nullptr;
	t_color_aa = nullptr;
	t_depth_aa = nullptr;
}

void RenderSystem::SetInternalResolution(const iVector2 &size) {
	if (!HasRenderer("SetInternalResolution"))
		return;
	// A size with a zero in either component makes the technique take the default window's size
	// instead.
	internal_resolution = size;
	SetRenderTechnique(technique);
}

void RenderSystem::SetRenderTechnique(RenderTechnique t) {
	if (!HasRenderer("SetRenderTechnique"))
		return;
	// Deferred needs offscreen targets, so without them it becomes forward. The technique member
	// then holds what is really in use, not what was asked for.
	const bool offscreen = (capability_flags & CapabilityOffscreen) != 0;
	if (!offscreen && t == TechniqueDeferred)
		t = TechniqueForward;

	ReleaseTechniqueTextures();
	technique = t;

	const bool multisample = HasMultisampleTargets(*renderer);
	const gpu::Texture::AA aa =
	    t == TechniqueForward && multisample ? AAFromSamples(settings.GetAASamples()) : gpu::Texture::NoAA;

	// The window's size is stored, so a later call uses it again without asking the window.
	// Without a window the size becomes 0 x 0.
	if (internal_resolution.x == 0 || internal_resolution.y == 0) {
		gpu::Window *window = renderer->GetDefaultOutputWindow();
		internal_resolution = window ? window->GetSize() : iVector2(0, 0);
	}
	const iVector2 size = internal_resolution;
	debug(format("SetRenderTechnique(): %1x%2").arg(size.x).arg(size.y).c_str());

	t_compose[0] = NewTechniqueTexture("t_compose0", size, gpu::Texture::RGBA8, gpu::Texture::NoAA);
	t_compose[1] = NewTechniqueTexture("t_compose1", size, gpu::Texture::RGBA8, gpu::Texture::NoAA);

	bool attach_compose = false;
	if (t == TechniqueDeferred) {
		static const char *const names[4] = {"t_gbuffer0", "t_gbuffer1", "t_gbuffer2", "t_gbuffer3"};
		for (int i = 0; i < 4; ++i)
			t_gbuffer[i] = NewTechniqueTexture(names[i], size, gpu::Texture::RGBAF, gpu::Texture::NoAA);
		t_depth = NewTechniqueTexture("t_depth", size, gpu::Texture::Depth, gpu::Texture::NoAA);
		gpu::Texture *const gbuffer[4] = {t_gbuffer[0].get(), t_gbuffer[1].get(), t_gbuffer[2].get(),
		                                  t_gbuffer[3].get()};
		// The four g-buffer images and t_depth share one size and are all single-sample, as one
		// frame buffer needs its attachments to agree in sample count.
		renderer->SetRenderTargetColorTexture(main_render_target.get(), gbuffer, 4);
		renderer->SetRenderTargetDepthTexture(main_render_target.get(), t_depth.get());
		attach_compose = true;
	} else if (t == TechniqueForward) {
		if (multisample) {
			// With 0 or 1 samples set, aa is NoAA even here; the forward pass still draws into
			// these two textures.
			t_color_aa = NewTechniqueTexture("t_color_aa", size, gpu::Texture::RGBA8, aa);
			t_depth_aa = NewTechniqueTexture("t_depth_aa", size, gpu::Texture::Depth, aa);
			// A frame buffer that held the g-buffer keeps those images attached past the one colour
			// slot, and single-sample images beside multi-sample ones leave it incomplete: forward
			// starts on a new one.
			if (main_render_target && main_render_target->color_count > 1)
				main_render_target = NewRenderTarget(*renderer);
			renderer->SetRenderTargetColorTexture(main_render_target.get(), t_color_aa.get());
			renderer->SetRenderTargetDepthTexture(main_render_target.get(), t_depth_aa.get());
		}
		if (offscreen) {
			t_depth = NewTechniqueTexture("t_depth", size, gpu::Texture::Depth, gpu::Texture::NoAA);
			attach_compose = true;
		}
	}
	if (attach_compose) {
		// In deferred this is the same t_depth the g-buffer uses, so the compose target sees the
		// depth already written there.
		renderer->SetRenderTargetColorTexture(compose_render_target.get(), t_compose[0].get());
		renderer->SetRenderTargetDepthTexture(compose_render_target.get(), t_depth.get());
	}

	// A scale of 0 never divides: the frame copy is then full size.
	const int scale = int(settings.GetEffectsScale() ? settings.GetEffectsScale() : 1);
	// Integer division rounds down: a scale of 2 turns 1281 x 720 into 640 x 360.
	t_framebuffer = NewTechniqueTexture("t_framebuffer", iVector2(size.x / scale, size.y / scale), gpu::Texture::RGBAF,
	                                    gpu::Texture::NoAA);

	// Surfaces loaded under another technique lack programs this one draws with.
	for (const shared_ptr<SurfaceShader> &surface : GetSurfaceShaderCacheContent())
		surface->PrepareMissingPasses(this);
}

} // namespace vx::render
