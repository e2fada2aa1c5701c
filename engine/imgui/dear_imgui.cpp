#include "engine/imgui/dear_imgui.h"

#include <atomic>

namespace vx {

namespace {
std::atomic<DearImGui *> process_dear_imgui{nullptr};
}

DearImGui *GetDearImGui() { return process_dear_imgui.load(); }
void SetDearImGui(DearImGui *object) { process_dear_imgui.store(object); }

} // namespace vx
