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

Plus *GetPlus() { return process_plus.load(); }
void SetPlus(Plus *object) { process_plus.store(object); }

} // namespace vx
