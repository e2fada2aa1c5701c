// The light model of the lit passes: linear attenuation over the range, a linear ramp between the
// cone and its edge, half-vector specular. Positions and normals are in view space. Written for
// shader profile 1 only.

// 1 without a range, else falling linearly to 0 at the range.
float lm_Attenuation(float d)
{
	float range = vLightState.x;
	if (range <= 0.0)
		return 1.0;
	return clamp(1.0 - d / range, 0.0, 1.0);
}

vec3 lm_ToPointLight(vec3 p)
{
	return cm_SafeNormalize(vLightViewPosition - p, vec3(0.0, 0.0, -1.0));
}

vec3 lm_ToLinearLight()
{
	return -cm_SafeNormalize(vLightViewDirection, vec3(0.0, 0.0, 1.0));
}

// 1 inside the cone, 0 past its edge.
float lm_SpotCone(vec3 to_light)
{
	float cos_angle = dot(-to_light, cm_SafeNormalize(vLightViewDirection, vec3(0.0, 0.0, 1.0)));
	return clamp((cos_angle - vLightState.z) / max(vLightState.y - vLightState.z, 1e-4), 0.0, 1.0);
}

// The diffuse and specular light reaching a point from the direction l, scaled by factor.
void lm_Shade(vec3 p, vec3 n, vec3 l, float factor, float glossiness, out vec3 diffuse, out vec3 specular)
{
	float n_dot_l = dot(n, l);
	if (n_dot_l <= 0.0 || factor <= 0.0)
	{
		diffuse = vec3(0.0);
		specular = vec3(0.0);
		return;
	}
	vec3 h = cm_SafeNormalize(l + cm_SafeNormalize(-p, vec3(0.0, 0.0, -1.0)), n);
	diffuse = vLightDiffuseColor * (n_dot_l * factor);
	specular = vLightSpecularColor * (pow(max(dot(n, h), 0.0), cm_SpecularPower(glossiness)) * factor);
}

void lm_PointLight(vec3 p, vec3 n, float glossiness, out vec3 diffuse, out vec3 specular)
{
	vec3 l = lm_ToPointLight(p);
	lm_Shade(p, n, l, lm_Attenuation(length(vLightViewPosition - p)), glossiness, diffuse, specular);
}

void lm_SpotLight(vec3 p, vec3 n, float glossiness, out vec3 diffuse, out vec3 specular)
{
	vec3 l = lm_ToPointLight(p);
	float factor = lm_Attenuation(length(vLightViewPosition - p)) * lm_SpotCone(l);
	lm_Shade(p, n, l, factor, glossiness, diffuse, specular);
}

void lm_LinearLight(vec3 p, vec3 n, float glossiness, out vec3 diffuse, out vec3 specular)
{
	lm_Shade(p, n, lm_ToLinearLight(), 1.0, glossiness, diffuse, specular);
}
