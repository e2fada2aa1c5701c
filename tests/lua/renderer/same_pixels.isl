in { tex2D u_texture; int u_tint; }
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
	vec4 tint = u_tint == 1 ? vec4(1.0, 0.5, 0.5, 0.75) : vec4(1.0);
	%out.color% = texture(u_texture, v_uv) * tint;
		%}
	}
}
