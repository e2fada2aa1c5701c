// Immediate drawing and text: the texture times the vertex colour, positions through the world,
// view and projection. Written for shader profile 1 only.
in {
	tex2D u_tex;
}

variant {
	vertex {
		out { vec2 v_uv; vec4 v_color; }
		source %{
	v_uv = vUV0;
	v_color = vColor0;
	%out.position% = vModelViewProjectionMatrix * vec4(vPosition, 1.0);
		%}
	}
	pixel {
		source %{
	%out.color% = texture(u_tex, v_uv) * v_color;
		%}
	}
}
