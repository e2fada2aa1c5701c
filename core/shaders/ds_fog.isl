// The deferred technique's fog, blended over the composed frame by its alpha: the fog colour with
// the fog factor of each drawn pixel's view depth; nothing without a fog range, nor where nothing
// was drawn. Drawn on a full-screen quad given in clip coordinates. Written for shader profile 1
// only.
variant {
	vertex {
		source %{
	%out.position% = vec4(vPosition, 1.0);
		%}
	}
	pixel {
		global %{
#include "@core/shaders/common.i"
		%}
		source %{
	ivec2 texel = ivec2(gl_FragCoord.xy);
	if (vFogState.z <= 0.0 || texelFetch(vGBuffer0, texel, 0).a <= 0.0)
		discard;
	%out.color% = vec4(vFogColor, cm_FogFactor(texelFetch(vGBuffer1, texel, 0).a));
		%}
	}
}
