variant {
	vertex {
		source %{
	%out.position% = vec4(vPosition, 1.0);
		%}
	}
	pixel {
		source %{
	%out.color0% = vec4(1.0, 0.0, 0.0, 1.0);
	%out.color1% = vec4(0.0, 1.0, 0.0, 1.0);
	%out.color2% = vec4(0.0, 0.0, 1.0, 1.0);
	%out.color3% = vec4(1.0);
		%}
	}
}
