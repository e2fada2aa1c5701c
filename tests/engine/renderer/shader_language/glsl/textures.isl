in {
	tex2D u_diffuse = "@core/white.png" [wrap: repeat, filter: trilinear];
	texShadow u_shadow;
	vec2 mytex2Dcoord = vec2(0.5, 0.5);
}

variant {
	vertex {
		out { vec2 v_uv; }
		source %{
	v_uv = vUV0 + mytex2Dcoord;
	%out.position% = vec4(vPosition, 1.0);
		%}
	}
	pixel {
		global %{
vec4 sample_diffuse(tex2D t, vec2 uv) { return texture2D(t, uv); }
		%}
		source %{
	vec4 lit = vec4(shadow2D(u_shadow, vec3(v_uv, 0.5)));
	%out.color% = sample_diffuse(u_diffuse, v_uv) * lit + texture2D(vDepthBuffer, v_uv);
		%}
	}
}
