#pragma once

namespace vx::gui {

// Dear ImGui builds its font atlas with stb_truetype and stb_rect_pack, which Debian ships in
// libstb. The program defines the entry points ImGui calls, each forwarding to libstb, loaded on
// the first call instead of at the program's start. True once it is loaded; when it cannot be
// loaded the failure is logged once ("Failed to load libstb") and every entry point answers
// failure (no font, no packing).
bool LoadStb();

} // namespace vx::gui
