#pragma once

#include "engine/math/vector2.h"
#include "engine/scene/nodes/component.h"

namespace vx::gpu {
class Renderer;
class RenderTarget;
class Shader;
class Texture;
} // namespace vx::gpu

namespace vx::render {
class PrimitiveLists;
class RenderSystem;
} // namespace vx::render

namespace vx::core {

// A full-screen image effect attached to a node: it keeps its settings and, when a frame renderer
// asks, reads one colour texture and writes another through a render target with a shader of the
// core archive. Nothing in the engine applies these effects; a frame renderer of the application's
// own does, on the rendering worker, one call at a time.
class PostProcessComponent : public Component {
public:
	const string &GetAspect() const override;

	// True when the effect was drawn into output; false when it drew nothing and the output is
	// unchanged: neutral settings, a shader still loading or failed, a missing target or texture,
	// an input that is also the output, or a viewport ratio that is not finite.
	virtual bool Apply(render::RenderSystem &system, const render::PrimitiveLists &lists, gpu::RenderTarget *target,
	                   gpu::Texture *input, gpu::Texture *output) = 0;

	// Empty until the first Apply starts its load.
	gpu::Shader *GetShader() const { return shader.get(); }

protected:
	PostProcessComponent(const char *concrete_type_name, const char *shader_path);
	~PostProcessComponent() override;

	// The part of Apply every effect shares, around the uniforms of its own. Begin loads the shader
	// on its first call and, unless skip is set or nothing can be drawn, makes the output the
	// target's colour texture, binds the target and the shader with its declared defaults, and
	// gives the viewport ratio; null when the effect draws nothing. End draws the quad.
	gpu::Renderer *BeginPass(render::RenderSystem &system, bool skip, gpu::RenderTarget *target, gpu::Texture *input,
	                         gpu::Texture *output, Vector2 &ratio);
	static void EndPass(render::RenderSystem &system, const Vector2 &ratio);
	// The whole Apply of an effect with one setting, sent under its name beside "u_tex": nothing is
	// drawn when the value is 0 or not finite.
	bool ApplySetting(render::RenderSystem &system, gpu::RenderTarget *target, gpu::Texture *input,
	                  gpu::Texture *output, const char *name, float value);

	// The uniform of that name of the current program.
	static void SetFloat(gpu::Renderer &renderer, const char *name, float value);
	static void SetFloat2(gpu::Renderer &renderer, const char *name, const Vector2 &value);
	static void SetTexture(gpu::Renderer &renderer, const char *name, gpu::Texture *texture);

private:
	const char *shader_path;
	shared_ptr<gpu::Shader> shader;
};

} // namespace vx::core
