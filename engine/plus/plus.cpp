#include "engine/plus/plus.h"

#include <atomic>

namespace vx {
namespace {
std::atomic<Plus *> process_plus{nullptr};
}

Plus::Plus() {
	Plus *none = nullptr;
	process_plus.compare_exchange_strong(none, this);
}

Plus *GetPlus() { return process_plus.load(); }

} // namespace vx
