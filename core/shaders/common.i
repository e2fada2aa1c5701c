// Helpers of every surface program, appended to both stages, and of the deferred shaders. They read
// parameters and uniforms only: stage inputs and outputs are declared after them. Written for
// shader profile 1 only.

// v at unit length, or the fallback when v is (nearly) zero.
vec3 cm_SafeNormalize(vec3 v, vec3 fallback)
{
	float length_squared = dot(v, v);
	return length_squared > 1e-12 ? v * inversesqrt(length_squared) : fallback;
}

// 0 (no fog) to 1 (all fog) at the planar view depth z; no fog unless the range is set.
float cm_FogFactor(float z)
{
	if (vFogState.z <= 0.0)
		return 0.0;
	return clamp((z - vFogState.x) * vFogState.z, 0.0, 1.0);
}

// The view-space point under a window position at the planar view depth z, for the engine's
// perspective and orthographic projections.
vec3 cm_ViewPosFromDepth(vec2 window_xy, float z)
{
	vec2 ndc = ((window_xy - vViewport.xy) * vInverseViewportSize.xy) * 2.0 - 1.0;
	mat4 p = vProjectionMatrix;
	float w = p[2][3] * z + p[3][3];
	float x = (ndc.x * w - p[2][0] * z - p[3][0]) / p[0][0];
	float y = (ndc.y * w - p[2][1] * z - p[3][1]) / p[1][1];
	return vec3(x, y, z);
}

// Glossiness 0 to 1 as a specular exponent from 2 to 2048.
float cm_SpecularPower(float glossiness)
{
	return exp2(1.0 + 10.0 * clamp(glossiness, 0.0, 1.0));
}
