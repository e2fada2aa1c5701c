// Blurs a full-screen image along the rays from u_center: forty samples between each pixel and
// the centre, pulled in by up to u_strength, each set of steps shifted by a noise that tiles every
// 128 pixels so that the steps do not band. The samples are counted with an integer: a sum of
// 0.025 steps can reach just under 1 and take a 41st sample. Texture coordinates are the quad's
// (0 to the viewport's share of the internal resolution), positions are in clip coordinates.
// Written for shader profile 1 only.
in {
	float u_strength = 0.5;
	vec2 u_center = vec2(0.5, 0.5);
	tex2D u_in_map;
	tex2D u_noise_map = "@core/textures/noise.tga" [wrap: repeat, filter: nearest];
}

variant {
	vertex {
		out { vec2 v_uv; }
		source %{
	v_uv = vUV0;
	%out.position% = vec4(vPosition, 1.0);
		%}
	}
	pixel {
		source %{
	vec2 d = v_uv - u_center;
	vec2 resolution = 1.0 / vInverseInternalResolution.xy;
	float noise = texture(u_noise_map, d / 128.0 * resolution).r * 0.125;
	vec4 sum = vec4(0.0);
	for (int i = 0; i < 40; ++i) {
		float k = float(i) * 0.025;
		sum += texture(u_in_map, d / (1.0 + (k + noise) * u_strength) + u_center);
	}
	%out.color% = sum * 0.025;
		%}
	}
}
