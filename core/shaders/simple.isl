// Immediate drawing without texture or colours: opaque white whatever the vertices carry, so that
// it differs from single_color when made current by hand. Positions through the world, view and
// projection. Written for shader profile 1 only.
variant {
	vertex {
		source %{
	%out.position% = vModelViewProjectionMatrix * vec4(vPosition, 1.0);
		%}
	}
	pixel {
		source %{
	%out.color% = vec4(1.0, 1.0, 1.0, 1.0);
		%}
	}
}
