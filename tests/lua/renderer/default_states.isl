in { int u_colour; }
variant {
	vertex { source %{ %out.position% = vec4(vPosition, 1.0); %} }
	pixel {
		source %{
	%out.color% = u_colour == 0 ? vec4(1.0, 0.0, 0.0, 1.0) :
		u_colour == 1 ? vec4(0.0, 1.0, 0.0, 1.0) : vec4(1.0, 0.0, 0.0, 0.5);
		%}
	}
}
