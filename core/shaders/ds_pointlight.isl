// The deferred technique's point lights without shadow: a batch of them summed at once over every
// pixel the geometry buffer holds, from the position its view depth gives, with ambient when the
// batch is the first thing drawn there. A screen pass has no bones, so the batch travels in the
// bone palette: light i is its vec4 values 3i to 3i + 2, the palette's matrices read column by
// column: (view position, range), (diffuse colour, count), (specular colour, ambient); the count
// of the batch and whether ambient is added are read from the first light only. Drawn on the
// quads of the screen tiles the batch's lights reach, given in clip coordinates at the far plane.
// Written for shader profile 1 only.
variant {
	vertex {
		source %{
	%out.position% = vec4(vPosition, 1.0);
		%}
	}
	pixel {
		global %{
#define POINT_LIGHT_MODEL
#include "@core/shaders/common.i"
// The light model reads the light being summed from these.
vec4 dl_state;
vec3 dl_view_position;
vec3 dl_diffuse_color;
vec3 dl_specular_color;
#define vLightState dl_state
#define vLightViewPosition dl_view_position
#define vLightDiffuseColor dl_diffuse_color
#define vLightSpecularColor dl_specular_color
#include "@core/shaders/default_light_model.i"
vec4 dl_Value(int k)
{
	return vBoneMatrix[k >> 2][k & 3];
}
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
	vec3 light = vec3(0.0);
	if (dl_Value(2).w > 0.0)
		light = vAmbientColor * diffuse.rgb + texelFetch(vGBuffer3, texel, 0).rgb;
	int count = int(dl_Value(1).w);
	for (int i = 0; i < count; ++i)
	{
		vec4 position_range = dl_Value(3 * i);
		dl_state = vec4(position_range.w, 0.0, 0.0, 0.0);
		dl_view_position = position_range.xyz;
		dl_diffuse_color = dl_Value(3 * i + 1).rgb;
		dl_specular_color = dl_Value(3 * i + 2).rgb;
		vec3 diffuse_light;
		vec3 specular_light;
		lm_PointLight(p, n, specular.a, diffuse_light, specular_light);
		light += diffuse.rgb * diffuse_light + specular.rgb * specular_light;
	}
	%out.color% = vec4(light, 1.0);
		%}
	}
}
