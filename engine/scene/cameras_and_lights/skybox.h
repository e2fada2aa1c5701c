#pragma once

#include "engine/renderer/shader.h"
#include "engine/renderer/texture.h"
#include "engine/scene/nodes/component.h"

namespace vx::core {

// A shader and two texture layers for a sky. Nothing makes or draws one: it exists so that its
// three values can be reflected and kept in documents.
class Skybox : public Component {
public:
	Skybox();

	const string &GetAspect() const override;

	shared_ptr<gpu::Shader> GetShader() const { return shader; }
	shared_ptr<gpu::Texture> GetLayerA() const { return layer_a; }
	shared_ptr<gpu::Texture> GetLayerB() const { return layer_b; }
	// The queued call holds a reference on the value until it applies.
	void SetShader(const shared_ptr<gpu::Shader> &value);
	void SetLayerA(const shared_ptr<gpu::Texture> &value);
	void SetLayerB(const shared_ptr<gpu::Texture> &value);

	// The applying bodies of the setters.
	void CommitSetShader(shared_ptr<gpu::Shader> value) { shader = value; }
	void CommitSetLayerA(shared_ptr<gpu::Texture> value) { layer_a = value; }
	void CommitSetLayerB(shared_ptr<gpu::Texture> value) { layer_b = value; }

	shared_ptr<gpu::Shader> shader;
	shared_ptr<gpu::Texture> layer_a;
	shared_ptr<gpu::Texture> layer_b;
};

} // namespace vx::core
