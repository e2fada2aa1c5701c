// Immediate drawing in the vertex colours (debug shapes, untextured quads), positions through the
// world, view and projection. Written for shader profile 1 only.
variant {
	vertex {
		out { vec4 v_color; }
		source %{
	v_color = vColor0;
	%out.position% = vModelViewProjectionMatrix * vec4(vPosition, 1.0);
		%}
	}
	pixel {
		source %{
	%out.color% = v_color;
		%}
	}
}
