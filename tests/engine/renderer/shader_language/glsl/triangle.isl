in {
	float u_time = 0.5;
	vec4 u_color = vec4(1, 0.5, 0, 1) [hint: color];
}

surface { blend: alpha }

variant {
	vertex {
		source %{
	%out.position% = vec4(vPosition, 1.0);
		%}
	}
	pixel {
		source %{
	%out.color% = u_color * u_time;
		%}
	}
}
