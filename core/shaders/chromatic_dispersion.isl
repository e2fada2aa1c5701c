// Colour fringes over a full-screen image: red is read u_width pixels to the left of each
// fragment, green at it and blue as far to the right; alpha is the mean of the three. Each read is
// in texels of the internal resolution; the quad is given in clip coordinates. Written for shader
// profile 1 only.
in {
	float u_width = 1.0;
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
	vec2 offset = vec2(u_width, 0.0);
	vec4 left = texture(u_tex, (gl_FragCoord.xy - offset) * texel);
	vec4 here = texture(u_tex, gl_FragCoord.xy * texel);
	vec4 right = texture(u_tex, (gl_FragCoord.xy + offset) * texel);
	%out.color% = vec4(left.r, here.g, right.b, (left.a + here.a + right.a) / 3.0);
		%}
	}
}
