// Sharpens a full-screen image: each pixel is mixed, by u_strength, with twice itself less an
// eighth of its eight neighbours (0 keeps the image, 1 sharpens fully, a negative strength
// blurs). Each fragment reads its own texel of the internal resolution; the quad is given in clip
// coordinates. Written for shader profile 1 only.
in {
	float u_strength = 0.5;
	tex2D u_tex;
}

variant {
	vertex {
		source %{
	%out.position% = vec4(vPosition, 1.0);
		%}
	}
	pixel {
		source %{
	vec2 texel = vInverseInternalResolution.xy;
	vec2 uv = gl_FragCoord.xy * texel;
	vec4 ref = texture(u_tex, uv);
	vec4 around = texture(u_tex, uv + vec2(-texel.x, -texel.y)) + texture(u_tex, uv + vec2(0.0, -texel.y)) +
		texture(u_tex, uv + vec2(texel.x, -texel.y)) + texture(u_tex, uv + vec2(-texel.x, 0.0)) +
		texture(u_tex, uv + vec2(texel.x, 0.0)) + texture(u_tex, uv + vec2(-texel.x, texel.y)) +
		texture(u_tex, uv + vec2(0.0, texel.y)) + texture(u_tex, uv + vec2(texel.x, texel.y));
	%out.color% = mix(ref, 2.0 * ref - 0.125 * around, u_strength);
		%}
	}
}
