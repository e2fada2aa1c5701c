// Adjusts a full-screen image in hue, saturation and lightness: u_H is added to the hue (less 1
// once past 1, so 1 is a full turn), u_S and u_L multiply the saturation and the lightness; alpha
// is kept. Each fragment reads its own texel of the internal resolution; the quad is given in clip
// coordinates. Written for shader profile 1 only.
in {
	float u_H = 1.0;
	float u_S = 1.0;
	float u_L = 1.0;
	tex2D u_tex;
}

variant {
	vertex {
		source %{
	%out.position% = vec4(vPosition, 1.0);
		%}
	}
	pixel {
		global %{
// Hue, saturation and lightness, each from 0 to 1.
vec3 hsl_FromRgb(vec3 c) {
	float high = max(c.r, max(c.g, c.b));
	float low = min(c.r, min(c.g, c.b));
	float delta = high - low;
	float lightness = (high + low) * 0.5;
	if (delta == 0.0) {
		return vec3(0.0, 0.0, lightness);
	}
	float saturation = lightness < 0.5 ? delta / (high + low) : delta / (2.0 - high - low);
	vec3 d = ((vec3(high) - c) / 6.0 + delta * 0.5) / delta;
	float hue;
	if (c.r == high) {
		hue = d.b - d.g;
	} else if (c.g == high) {
		hue = 1.0 / 3.0 + d.r - d.b;
	} else {
		hue = 2.0 / 3.0 + d.g - d.r;
	}
	return vec3(clamp(hue, 0.0, 1.0), saturation, lightness);
}

float hsl_Channel(float f1, float f2, float h) {
	if (h < 0.0) {
		h += 1.0;
	} else if (h > 1.0) {
		h -= 1.0;
	}
	if (6.0 * h < 1.0) {
		return f1 + (f2 - f1) * 6.0 * h;
	}
	if (2.0 * h < 1.0) {
		return f2;
	}
	if (3.0 * h < 2.0) {
		return f1 + (f2 - f1) * (2.0 / 3.0 - h) * 6.0;
	}
	return f1;
}

vec3 hsl_ToRgb(vec3 hsl) {
	if (hsl.y == 0.0) {
		return vec3(hsl.z);
	}
	float f2 = hsl.z < 0.5 ? hsl.z * (1.0 + hsl.y) : hsl.z + hsl.y - hsl.y * hsl.z;
	float f1 = 2.0 * hsl.z - f2;
	return vec3(hsl_Channel(f1, f2, hsl.x + 1.0 / 3.0), hsl_Channel(f1, f2, hsl.x),
		hsl_Channel(f1, f2, hsl.x - 1.0 / 3.0));
}
		%}
		source %{
	vec4 color = texture(u_tex, gl_FragCoord.xy * vInverseInternalResolution.xy);
	vec3 hsl = hsl_FromRgb(color.rgb);
	hsl.x += u_H;
	if (hsl.x > 1.0) {
		hsl.x -= 1.0;
	}
	hsl.y *= u_S;
	hsl.z *= u_L;
	%out.color% = vec4(hsl_ToRgb(hsl), color.a);
		%}
	}
}
