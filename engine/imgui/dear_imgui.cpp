#include "engine/imgui/dear_imgui.h"

#include <atomic>

namespace vx {
namespace {
std::atomic<DearImGui *> process_gui{nullptr};
}

DearImGui::DearImGui() {
	DearImGui *none = nullptr;
	process_gui.compare_exchange_strong(none, this);
}

DearImGui *GetDearImGui() { return process_gui.load(); }

} // namespace vx
