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
	%out.color% = vec4(v_uv, 0.0, 1.0);
		%}
	}
}
