// The deferred technique's point light: the light added to every pixel the
// geometry buffer holds, from the position its view depth gives.
// Drawn on the light's volume (its positions in world space through the model, view and
// projection) or, for a light without a range, on a quad given in clip coordinates.
// Written for shader profile 1 only.
variant {
	vertex {
		source %{
	if (vLightState.x <= 0.0)
		%out.position% = vec4(vPosition, 1.0);
	else
		%out.position% = vModelViewProjectionMatrix * vec4(vPosition, 1.0);
		%}
	}
	pixel {
		global %{
#define POINT_LIGHT_MODEL
#include "@core/shaders/common.i"
#include "@core/shaders/default_light_model.i"
		%}
		source %{
	ivec2 texel = ivec2(gl_FragCoord.xy);
	vec4 diffuse = texelFetch(vGBuffer0, texel, 0);
	if (diffuse.a <= 0.0)
		discard;
	vec4 normal_depth = texelFetch(vGBuffer1, texel, 0);
	vec4 specular = texelFetch(vGBuffer2, texel, 0);
	vec3 p = cm_ViewPosFromDepth(gl_FragCoord.xy, normal_depth.a);
	vec3 n = cm_SafeNormalize(normal_depth.rgb, vec3(0.0, 0.0, -1.0));
	vec3 diffuse_light;
	vec3 specular_light;
	lm_PointLight(p, n, specular.a, diffuse_light, specular_light);
	vec3 light = diffuse.rgb * diffuse_light + specular.rgb * specular_light;
	%out.color% = vec4(light, 1.0);
		%}
	}
}
