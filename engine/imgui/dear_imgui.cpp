#include "engine/imgui/dear_imgui.h"

#include "engine/foundation/first_instance.h"

namespace vx {

DearImGui::DearImGui() { first_instance<DearImGui>::Claim(this); }

DearImGui *GetDearImGui() { return first_instance<DearImGui>::Get(); }

} // namespace vx
