#pragma once

// What every generated GLSL program declares without being asked: the vertex inputs and the
// built-in uniforms. The index of an entry is the index of the GPU program's location tables.

#include <cstdint>

namespace vx::egl {

// The texts are held in the entries, not pointed at, so that the tables need no relocation when
// the program is loaded.
struct GlslBuiltin {
	char name[32];
	// Written with the shader language's keyword.
	char type[12];
	// The array size; 1 is a plain uniform.
	uint32_t count;
};

constexpr uint32_t vertex_input_count = 17;
constexpr uint32_t builtin_uniform_count = 49;

extern const GlslBuiltin vertex_inputs[vertex_input_count];
extern const GlslBuiltin builtin_uniforms[builtin_uniform_count];

// Indices of the built-in uniforms that the uploads write.
enum BuiltinUniform : uint8_t {
	BuiltinClock = 0,
	BuiltinViewport,
	BuiltinTechniqueIsForward,
	BuiltinFxScale,
	BuiltinInverseInternalResolution,
	BuiltinInverseViewportSize,
	BuiltinAmbientColor,
	BuiltinFogColor,
	BuiltinFogState,
	BuiltinDepthBuffer,
	BuiltinFrameBuffer,
	BuiltinGBuffer0,
	BuiltinGBuffer1,
	BuiltinGBuffer2,
	BuiltinGBuffer3,
	BuiltinViewVector,
	BuiltinViewPosition,
	BuiltinViewState,
	BuiltinModelMatrix,
	BuiltinInverseModelMatrix,
	BuiltinNormalMatrix,
	BuiltinPreviousModelMatrix,
	BuiltinViewMatrix,
	BuiltinInverseViewMatrix,
	BuiltinModelViewMatrix,
	BuiltinNormalViewMatrix,
	BuiltinProjectionMatrix,
	BuiltinViewProjectionMatrix,
	BuiltinModelViewProjectionMatrix,
	BuiltinLightState,
	BuiltinLightDiffuseColor,
	BuiltinLightSpecularColor,
	BuiltinLightShadowColor,
	BuiltinLightViewPosition,
	BuiltinLightViewDirection,
	BuiltinLightShadowMatrix,
	BuiltinInverseShadowMapSize,
	BuiltinLightShadowMap,
	BuiltinLightPSSMSliceDistance,
	BuiltinViewToLightMatrix,
	BuiltinLightProjectionMap,
	BuiltinBoneMatrix,
	BuiltinPreviousBoneMatrix,
	BuiltinPickingId,
	BuiltinTerrainHeightmap,
	BuiltinTerrainHeightmapSize,
	BuiltinTerrainSize,
	BuiltinTerrainPatchOrigin,
	BuiltinTerrainPatchSize
};

} // namespace vx::egl
