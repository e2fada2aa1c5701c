/*
 * Keeps the process's helper pointer in an atomic and, when discarding draws, empties both engines
 * before releasing the resources their items point to.
 */
#include "engine/plus/plus.h"

#include <atomic>

namespace vx {

namespace {
std::atomic<Plus *> process_plus{nullptr};
}

Plus::Plus() {
	engine_2d.SetDepthTest(false);
	engine_2d.SetDepthWrite(false);
}

void Plus::DiscardPendingDraws() {
	engine_2d.Discard();
	engine_3d.Discard();
	held_2d.Drop();
	held_3d.Drop();
}

Plus *GetPlus() { return process_plus.load(); }
void SetPlus(Plus *object) { process_plus.store(object); }

} // namespace vx
