/*
 * Keeps one process-wide atomic counter; a reader compares it with the value it kept to notice a
 * change.
 */
#include "engine/scene/rendering/render_layout_stamp.h"

#include <atomic>

namespace vx::core {
namespace {

std::atomic<uint32_t> render_layout_stamp{0};

} // namespace

uint32_t GetRenderLayoutStamp() { return render_layout_stamp.load(std::memory_order_acquire); }
void ChangeRenderLayoutStamp() { render_layout_stamp.fetch_add(1, std::memory_order_acq_rel); }

} // namespace vx::core
