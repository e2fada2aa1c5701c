// Every placeholder of both stages; the render system's templates declare the "_o_" names.
variant {
	vertex {
		global %{
vec3 %position%;
vec3 %normal%;
		%}
		source %{
	%position% = vPosition;
	%normal% = vNormal;
	%out.position% = vec4(%position% + %normal%, 1.0);
	// %out.position%_x and x%position% are not placeholders
		%}
	}
	pixel {
		global %{
vec3 %normal% = vec3(0.0, 0.0, 1.0);
vec3 %diffuse% = vec3(1.0);
vec3 %specular% = vec3(0.0);
float %glossiness% = 0.5;
vec3 %constant% = vec3(0.0);
float %opacity% = 1.0;
		%}
		source %{
	vec3 c = %diffuse% * %normal% + %specular% * %glossiness% + %constant%;
	%out.color% = vec4(c, %opacity%) + %in.fragcoord% * 0.0;
	%out.depth% = 0.5;
		%}
	}
}
