#pragma once

// The process's GUI on a renderer opened at 1280 x 720 on Mesa's software rasterizer through
// SDL's offscreen driver, made once for every benchmark of this program.
#include "engine/imgui/dear_imgui.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/renderer/gl/gl_renderer.h"

#include <cstdlib>

namespace bench {

inline constexpr uint32_t kWidth = 1280, kHeight = 720;

struct Rig {
	vx::DearImGui gui;
	vx::shared_ptr<vx::egl::Renderer> renderer;

	Rig() {
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		RegisterBasicTypes(vx::GetTypeRegistry());
		gui.SetIniFilename("");
		renderer = new vx::egl::Renderer;
		vx::DearImGui::ConnectRenderer(*renderer);
		if (!renderer->Open(kWidth, kHeight, 32, vx::Window::Hidden))
			std::abort();
	}
};

inline Rig &GetRig() {
	static Rig *rig = new Rig;
	return *rig;
}

} // namespace bench
