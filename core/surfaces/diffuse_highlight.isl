// The default material's surface: a diffuse colour whose alpha is the opacity, and a specular
// colour with its glossiness. Written for shader profile 1 only.
in {
	vec4 diffuse_color = vec4(0.8, 0.8, 0.8, 1.0) [hint: color];
	vec4 specular_color = vec4(0.25, 0.25, 0.25, 1.0) [hint: color];
	float glossiness = 0.5;
}

variant {
	pixel {
		source %{
	%diffuse% = diffuse_color.rgb;
	%specular% = specular_color.rgb;
	%glossiness% = glossiness;
	%opacity% = diffuse_color.a;
		%}
	}
}
