// The deferred technique's first light: ambient times the diffuse colour plus the constant colour
// of every pixel the geometry buffer holds; the others keep the background colour the compose
// target was cleared to. Drawn on a full-screen quad given in clip coordinates. Written for
// shader profile 1 only.
variant {
	vertex {
		source %{
	%out.position% = vec4(vPosition, 1.0);
		%}
	}
	pixel {
		source %{
	ivec2 texel = ivec2(gl_FragCoord.xy);
	vec4 diffuse = texelFetch(vGBuffer0, texel, 0);
	vec4 constant = texelFetch(vGBuffer3, texel, 0);
	if (diffuse.a <= 0.0)
		discard;
	%out.color% = vec4(vAmbientColor * diffuse.rgb + constant.rgb, 1.0);
		%}
	}
}
