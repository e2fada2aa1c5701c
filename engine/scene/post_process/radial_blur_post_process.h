#pragma once

#include "engine/scene/post_process/post_process_component.h"

#include <atomic>

namespace vx::core {

// Blurs along the rays from a centre given in 0 to 1 over the visible viewport: forty samples
// between each pixel and the centre, spread by a tiled noise so that the steps do not band.
class RadialBlurPostProcess : public PostProcessComponent {
public:
	RadialBlurPostProcess();

	float GetStrength() const { return strength.load(std::memory_order_relaxed); }
	// Not greater than 0 (or NaN) stores 0, which draws nothing.
	void SetStrength(const float &value);
	void CommitSetStrength(float value) { strength.store(value > 0 ? value : 0.f, std::memory_order_relaxed); }
	Vector2 GetCenter() const { return center.load(std::memory_order_relaxed); }
	void SetCenter(const Vector2 &value);
	void CommitSetCenter(Vector2 value) { center.store(value, std::memory_order_relaxed); }

	bool Apply(render::RenderSystem &system, const render::PrimitiveLists &lists, gpu::RenderTarget *target,
	           gpu::Texture *input, gpu::Texture *output) override;

	// Written by scripts while a frame renderer reads them on the rendering worker.
	std::atomic<float> strength{0.5f};
	std::atomic<Vector2> center{Vector2(0.5f, 0.5f)};
};

} // namespace vx::core
