#pragma once

#include <cstdint>

namespace vx::render {

// The passes a frame is drawn in, and the program slots a surface shader holds for them.
struct RenderPass {
	// The program slot of a pass; each names its program with its suffix.
	enum Shader : uint32_t {
		Depth = 0,
		DS_GBufferMRT4,
		FS_Constant,
		FS_PointLight,
		FS_PointLightShadowMapping,
		FS_LinearLight,
		FS_LinearLightShadowMapping,
		FS_SpotLight,
		FS_SpotLightShadowMapping,
		FS_SpotLightProjection,
		FS_SpotLightProjectionShadowMapping,
		PP_NormalDepth,
		PP_Velocity,
		Picking,
		ShaderCount
	};

	// The lists primitives are sorted into.
	enum Pass : uint32_t { Opaque = 0, Transparent, FramebufferDependent, Shadow, PassCount };

	// "Depth", "DS", "FS_Constant"...; null past the last slot.
	static const char *GetShaderSuffix(uint32_t shader) {
		static constexpr const char *suffixes[ShaderCount] = {"Depth",
		                                                      "DS",
		                                                      "FS_Constant",
		                                                      "FS_PointLight",
		                                                      "FS_PointLightShadowMap",
		                                                      "FS_LinearLight",
		                                                      "FS_LinearLightShadowMap",
		                                                      "FS_SpotLight",
		                                                      "FS_SpotLightShadowMap",
		                                                      "FS_SpotLightProjection",
		                                                      "FS_SpotLightProjectionShadowMap",
		                                                      "PP_NormalDepth",
		                                                      "PP_Velocity",
		                                                      "Picking"};
		return shader < ShaderCount ? suffixes[shader] : nullptr;
	}
};

// What a renderable is drawn for.
struct IRenderable {
	enum Context : uint32_t { ContextDefault = 0, ContextShadow = 1 };
};

} // namespace vx::render
