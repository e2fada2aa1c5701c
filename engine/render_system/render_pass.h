#pragma once

#include "engine/foundation/shared_object.h"

#include <cstdint>

namespace vx {
struct FrustumPlanes;
struct Matrix4;
struct MinMax;
} // namespace vx

namespace vx::render {

class LightSource;
class PrimitiveLists;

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

	Pass pass = Opaque;
	Shader shader = Depth;
	// The light a light pass draws for; null otherwise. Not held.
	const LightSource *light = nullptr;
};

// Anything the render system draws from the scene: it hands out its primitives for a volume.
class IRenderable : public shared_object {
public:
	// What the primitives are gathered for.
	enum Context : uint32_t { ContextDefault = 0, ContextShadow = 1 };

	// In world space.
	virtual MinMax GetMinMax() const = 0;
	virtual bool IsVisible(const FrustumPlanes &frustum) const = 0;
	// Appends the renderable's primitives to the lists. The frustum is the volume being drawn; the
	// camera's planes and view choose the level of detail and the distance cuts. Several calls may
	// run at once on task workers, each with its own lists.
	virtual void GetRenderPrimitives(const FrustumPlanes &frustum_planes, const Matrix4 &frustum_view,
	                                 const FrustumPlanes &camera_planes, const Matrix4 &camera_view,
	                                 PrimitiveLists &lists, Context context) = 0;
};

} // namespace vx::render
