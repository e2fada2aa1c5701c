// Immediate drawing of a texture without vertex colours, positions through the world, view and
// projection. Written for shader profile 1 only.
in {
	tex2D u_tex;
}

variant {
	vertex {
		out { vec2 v_uv; }
		source %{
	v_uv = vUV0;
	%out.position% = vModelViewProjectionMatrix * vec4(vPosition, 1.0);
		%}
	}
	pixel {
		source %{
	%out.color% = texture(u_tex, v_uv);
		%}
	}
}
