#pragma once

#include <cstdint>

namespace vx::render {

// The built-in programs of the render system, in the order it holds them. The first five draw in
// two dimensions and immediate mode; the others light and fog the deferred technique.
enum CoreShader : uint32_t {
	ShaderSingleTexture2D = 0,
	ShaderSingleTextureColor,
	ShaderSingleTexture,
	ShaderSingleColor,
	ShaderSimple,
	ShaderAmbient,
	ShaderPointLight,
	ShaderPointLightShadow,
	ShaderSpotLight,
	ShaderSpotLightShadow,
	ShaderLinearLight,
	ShaderLinearLightShadow,
	ShaderFog,
	CoreShaderCount
};

// The number of two-dimensional programs, loaded by every initialisation.
inline constexpr uint32_t kCore2DShaderCount = 5;

struct CoreShaderFile {
	CoreShader shader;
	const char *path;
};

// The files in the order they are loaded: the two-dimensional ones, then those of a full
// initialisation.
inline constexpr CoreShaderFile kCoreShaderFiles[CoreShaderCount] = {
    {ShaderSingleTexture2D, "@core/shaders/single_texture_2d.isl"},
    {ShaderSingleTextureColor, "@core/shaders/single_texture_color.isl"},
    {ShaderSingleTexture, "@core/shaders/single_texture.isl"},
    {ShaderSingleColor, "@core/shaders/single_color.isl"},
    {ShaderSimple, "@core/shaders/simple.isl"},
    {ShaderAmbient, "@core/shaders/ambient.isl"},
    {ShaderSpotLight, "@core/shaders/ds_spotlight.isl"},
    {ShaderSpotLightShadow, "@core/shaders/ds_spotlight_shadow.isl"},
    {ShaderPointLight, "@core/shaders/ds_pointlight.isl"},
    {ShaderPointLightShadow, "@core/shaders/ds_pointlight_shadow.isl"},
    {ShaderLinearLight, "@core/shaders/ds_linearlight.isl"},
    {ShaderLinearLightShadow, "@core/shaders/ds_linearlight_shadow.isl"},
    {ShaderFog, "@core/shaders/ds_fog.isl"},
};

} // namespace vx::render
