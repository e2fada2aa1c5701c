// Presents a texture on a quad given in clip coordinates: the positions pass through untouched.
// The quad lies at z = 1, on the far plane, so it is drawn with the depth test off (with the test
// on it fails against a depth buffer cleared to 1). Written for shader profile 1 only.
in {
	tex2D u_tex;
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
	%out.color% = texture(u_tex, v_uv);
		%}
	}
}
