#include "engine/scene/decorators/decorator.h"

#include "engine/foundation/stored_call.h"
#include "engine/scene/decorators/decorator_renderable.h"
#include "engine/scene/nodes/node.h"

#include <mutex>
#include <utility>

namespace vx::core {

namespace {

const string decorator_aspect("Decorator");

} // namespace

// The one queued call of a burst of additions. Holds a reference on its decorator until it has
// run or is released unrun (its queue went away with its scene); unrun, it lets the next addition
// queue a call of its own, so that what waits is never stranded.
class Decorator::PendingCommit : public stored_call_rval<void> {
public:
	explicit PendingCommit(Decorator *decorator) : decorator(decorator) {}
	~PendingCommit() override {
		if (ran)
			return;
		std::lock_guard<critical_section> guard(decorator->pending_lock);
		decorator->commit_queued = false;
	}

	void Run() override {
		ran = true;
		decorator->CommitPendingInstances();
		future.get_state()->complete();
	}

private:
	shared_ptr<Decorator> decorator;
	bool ran = false;
};

Decorator::Decorator() : Component("vx::core::Decorator"), renderable(new DecoratorRenderable) {}

Decorator::~Decorator() = default;

const string &Decorator::GetAspect() const { return decorator_aspect; }

render::IRenderable *Decorator::GetRenderable() { return renderable.get(); }

ComponentState Decorator::GetState() const {
	const render::sGeometry geometry = renderable->GetGeometry();
	return !geometry || geometry->IsReady() ? Ready : NotReady;
}

float Decorator::GetRange() const { return renderable->GetRange(); }
bool Decorator::GetDecimate() const { return renderable->GetDecimate(); }
float Decorator::GetDecimationRangeStart() const { return renderable->GetDecimationRangeStart(); }
render::sGeometry Decorator::GetGeometry() const { return renderable->GetGeometry(); }

void Decorator::SetRange(float value) { DeferInScene(&Decorator::CommitSetRange, value); }
void Decorator::SetDecimate(bool value) { DeferInScene(&Decorator::CommitSetDecimate, value); }
void Decorator::SetDecimationRangeStart(float value) { DeferInScene(&Decorator::CommitSetDecimationRangeStart, value); }
void Decorator::SetGeometry(const render::sGeometry &value) { DeferInScene(&Decorator::CommitSetGeometry, value); }

void Decorator::CommitSetRange(float value) { renderable->SetRange(value); }
void Decorator::CommitSetDecimate(bool value) { renderable->SetDecimate(value); }
void Decorator::CommitSetDecimationRangeStart(float value) { renderable->SetDecimationRangeStart(value); }

void Decorator::CommitSetGeometry(render::sGeometry value) {
	renderable->SetGeometry(value);
	RemeasureIfStatic();
}

void Decorator::AddInstance(const Matrix4 &matrix) {
	call_queue_mt *queue = GetSceneCallQueue();
	if (!queue) {
		// Additions that waited for a scene the node has left go first.
		vector<Matrix4> waiting;
		{
			std::lock_guard<critical_section> guard(pending_lock);
			std::swap(waiting, pending);
		}
		if (!waiting.empty())
			renderable->AddInstances(waiting.data(), waiting.size());
		renderable->AddInstances(&matrix, 1);
		return;
	}
	bool first_of_burst;
	{
		std::lock_guard<critical_section> guard(pending_lock);
		pending.push_back(matrix);
		first_of_burst = !commit_queued;
		commit_queued = true;
	}
	// Queued outside the pending lock: the queue holds its own lock while its calls run, and the
	// call takes the pending lock.
	if (first_of_burst)
		queue->queue(static_cast<stored_call_rval<void> *>(new PendingCommit(this)));
}

uint32_t Decorator::GetPendingInstanceCount() const {
	std::lock_guard<critical_section> guard(pending_lock);
	return pending.size();
}

void Decorator::CommitPendingInstances() {
	vector<Matrix4> waiting;
	{
		std::lock_guard<critical_section> guard(pending_lock);
		std::swap(waiting, pending);
		commit_queued = false;
	}
	if (waiting.empty())
		return;
	renderable->AddInstances(waiting.data(), waiting.size());
	RemeasureIfStatic();
}

void Decorator::RemeasureIfStatic() {
	const Node *owner = GetNode();
	if (owner && owner->GetIsStatic())
		ReattachToSystems();
}

} // namespace vx::core
