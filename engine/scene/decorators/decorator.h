#pragma once

#include "engine/foundation/critical_section.h"
#include "engine/foundation/vector.h"
#include "engine/math/matrix4.h"
#include "engine/render_system/render_geometry.h"
#include "engine/scene/nodes/component.h"

#include <cstdint>

namespace vx::core {

class DecoratorRenderable;

// Scatters many copies of one render geometry (grass, stones, trees) at world matrices given one
// by one; its renderable stores them packed and draws them culled and thinned. The node's own
// transform does not move the instances. Instances cannot be removed.
//
// The setters and AddInstance wait for the scene's commit while the node belongs to a scene, as
// the rendering task reads what they change; outside a scene they apply at once. Additions made
// within one frame, from any threads, wait together and cost one queued call. Getters answer the
// stored value at once.
class Decorator : public Component {
public:
	Decorator();
	~Decorator() override;

	// "Decorator".
	const string &GetAspect() const override;
	render::IRenderable *GetRenderable() override;
	// Ready without a geometry or with a ready one, else NotReady.
	ComponentState GetState() const override;

	float GetRange() const;
	bool GetDecimate() const;
	float GetDecimationRangeStart() const;
	render::sGeometry GetGeometry() const;
	DecoratorRenderable *GetDecoratorRenderable() const { return renderable.get(); }

	void SetRange(float value);
	void SetDecimate(bool value);
	void SetDecimationRangeStart(float value);
	// The tree is rebuilt once applied.
	void SetGeometry(const render::sGeometry &value);
	void SetGeometry(render::Geometry *value) { SetGeometry(render::sGeometry(value)); }
	// The matrix is the instance's world matrix; its rotation part is kept in 1/127 steps within
	// -1 ... 1 and its position exactly.
	void AddInstance(const Matrix4 &matrix);
	// Additions waiting for the scene's commit.
	uint32_t GetPendingInstanceCount() const;

	// The applying bodies of the setters.
	void CommitSetRange(float value);
	void CommitSetDecimate(bool value);
	void CommitSetDecimationRangeStart(float value);
	void CommitSetGeometry(render::sGeometry value);
	// Hands every waiting addition to the renderable, in order.
	void CommitPendingInstances();

private:
	class PendingCommit;

	// A static node's renderable is measured once by the scene's static tree: it is measured
	// again after its bounds changed.
	void RemeasureIfStatic();

	// Made with the decorator and never replaced.
	shared_ptr<DecoratorRenderable> renderable;
	mutable critical_section pending_lock;
	vector<Matrix4> pending;
	// A call that will hand the pending additions over waits in a queue.
	bool commit_queued = false;
};

} // namespace vx::core
