// The shadow-map lookup of the shadowed lit passes: one slice for a spot light, six faces in a
// 3 x 2 grid for a point light, four cascades in a 2 x 2 grid for a linear light. The light model
// define chooses which. The bias is a distance in scene units toward the light. Written for
// shader profile 1 only.

// The slice's rectangle in the shadow map: origin, then size.
vec4 sc_SliceRect(int k)
{
#if defined(POINT_LIGHT_MODEL)
	return vec4(float(k % 3) / 3.0, float(k / 3) * 0.5, 1.0 / 3.0, 0.5);
#elif defined(LINEAR_LIGHT_MODEL)
	return vec4(float(k % 2) * 0.5, float(k / 2) * 0.5, 0.5, 0.5);
#else
	return vec4(0.0, 0.0, 1.0, 1.0);
#endif
}

bool sc_InSlice(int k, vec2 uv)
{
	vec4 rect = sc_SliceRect(k);
	return all(greaterThanEqual(uv, rect.xy)) && all(lessThan(uv, rect.xy + rect.zw));
}

// 0 in shadow to 1 lit; lit outside the slice, behind the light and past its far plane.
float sc_Lookup(int k, vec3 p)
{
	vec4 c = vLightShadowMatrix[k] * vec4(p, 1.0);
	if (c.w <= 0.0)
		return 1.0;
	vec3 uvz = c.xyz / c.w;
	if (!sc_InSlice(k, uvz.xy) || uvz.z >= 1.0)
		return 1.0;
	return texture(vLightShadowMap, uvz);
}

float sc_Lit(vec3 p, vec3 toward_light)
{
	vec3 biased = p + toward_light * vLightState.w;
#if defined(POINT_LIGHT_MODEL)
	for (int k = 0; k < 6; ++k)
	{
		vec4 c = vLightShadowMatrix[k] * vec4(biased, 1.0);
		if (c.w > 0.0 && sc_InSlice(k, c.xy / c.w))
			return sc_Lookup(k, biased);
	}
	return 1.0;
#elif defined(LINEAR_LIGHT_MODEL)
	for (int k = 0; k < 4; ++k)
	{
		if (p.z < vLightPSSMSliceDistance[k])
			return sc_Lookup(k, biased);
	}
	return 1.0;
#else
	return sc_Lookup(0, biased);
#endif
}
