// The template that completes every surface into the program of one pass. The surface code runs
// where "%shader_code%" stands, after the surface quantities have their defaults: in the vertex
// stage the object-space position and normal, in the pixel stage the view-space normal, diffuse,
// specular, glossiness, constant colour and opacity. Its varyings all start with "vPixel" and
// every vertex path writes them all. Written for shader profile 1 only.
variant {
	vertex {
		out { vec3 vPixelPos; vec3 vPixelNormal; vec2 vPixelUV0; vec4 vPixelColor0; vec4 vPixelPickingId; vec4 vPixelPrevious; }
		global %{
// The normal and the instanced programs give the same depth for the same world matrix: the lit
// passes test for equal depth against the constant pass.
invariant gl_Position;
#ifdef IS_TERRAIN
float sf_TerrainHeight(vec2 uv)
{
	return textureLod(vTerrainHeightmap, uv, 0.0).r * vTerrainSize.y;
}
#endif
#ifdef USE_SKINNING
// Bone indices arrive as 0 to 255; only the first 48 matrices exist.
mat4 sf_BoneMatrix(float index)
{
	return vBoneMatrix[clamp(int(index + 0.5), 0, 47)];
}
#endif
		%}
		source %{
#ifdef IS_TERRAIN
	vec3 %position% = vTerrainPatchOrigin + vec3(vUV0.x, 0.0, vUV0.y) * vTerrainPatchSize;
	vec2 sf_uv = %position%.xz / vTerrainSize.xz + 0.5;
	float sf_height = sf_TerrainHeight(sf_uv);
	%position%.y = sf_height;
	float sf_height_x = sf_TerrainHeight(sf_uv + vec2(0.5 / vTerrainSize.x, 0.0));
	float sf_height_z = sf_TerrainHeight(sf_uv + vec2(0.0, 0.5 / vTerrainSize.z));
	vec3 %normal% = vec3(sf_height - sf_height_x, 0.5, sf_height - sf_height_z);
#else
	vec3 %position% = vPosition;
	vec3 %normal% = vNormal;
	vec2 sf_uv = vUV0;
#endif
%shader_code%
#ifdef USE_SKINNING
	// Without an upload the matrices are zero: the mesh is drawn unskinned rather than collapsed.
	if (vBoneMatrix[0][3][3] != 0.0)
	{
		mat4 sf_skin = vBoneWeight.x * sf_BoneMatrix(vBoneIndex.x) + vBoneWeight.y * sf_BoneMatrix(vBoneIndex.y) +
			vBoneWeight.z * sf_BoneMatrix(vBoneIndex.z) + vBoneWeight.w * sf_BoneMatrix(vBoneIndex.w);
		%position% = (sf_skin * vec4(%position%, 1.0)).xyz;
		%normal% = mat3(sf_skin) * %normal%;
	}
#endif
#ifdef USE_HW_INSTANCING
	mat4 sf_world = vInstanceModelMatrix;
	vPixelNormal = _mat4_to_mat3(vViewMatrix * sf_world) * %normal%;
#else
	mat4 sf_world = vModelMatrix;
	vPixelNormal = vNormalViewMatrix * %normal%;
#endif
	vec4 sf_view_position = vViewMatrix * (sf_world * vec4(%position%, 1.0));
	%out.position% = vProjectionMatrix * sf_view_position;
	vPixelPos = sf_view_position.xyz;
	vPixelUV0 = sf_uv;
	vPixelColor0 = vColor0;
	vPixelPickingId = vec4(0.0);
	vPixelPrevious = vec4(0.0);
#if defined(IS_PICKING_PASS) && defined(USE_HW_INSTANCING)
	vPixelPickingId = vInstancePickingId;
#elif defined(IS_PICKING_PASS)
	vPixelPickingId = vPickingId;
#endif
#ifdef IS_POSTPROCESS_VELOCITY_PASS
#ifdef USE_HW_INSTANCING
	mat4 sf_previous_world = sf_world;
#else
	mat4 sf_previous_world = vPreviousModelMatrix;
#endif
	vec4 sf_previous = vProjectionMatrix * (vViewMatrix * (sf_previous_world * vec4(%position%, 1.0)));
	vPixelPrevious = vec4(sf_previous.xyw, 0.0);
#endif
		%}
	}
	pixel {
		global %{
#ifdef USE_PROJECTION_MAP
// The projected texture's colour at a view-space point; black outside it and behind the light.
vec3 sf_ProjectionColor(vec3 p)
{
	vec4 c = vLightShadowMatrix[0] * vec4(p, 1.0);
	if (c.w <= 0.0)
		return vec3(0.0);
	vec2 uv = c.xy / c.w;
	if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))))
		return vec3(0.0);
	return texture(vLightProjectionMap, uv).rgb;
}
#endif
		%}
		source %{
	// The engine's visible side is GL's back face: turn the normal of the other side to the viewer.
	vec3 %normal% = cm_SafeNormalize(vPixelNormal, vec3(0.0, 0.0, -1.0));
	if (gl_FrontFacing)
		%normal% = -%normal%;
	vec3 %diffuse% = vec3(1.0);
	vec3 %specular% = vec3(0.0);
	float %glossiness% = 0.0;
	vec3 %constant% = vec3(0.0);
	float %opacity% = 1.0;
%shader_code%
#ifdef PIXEL_SHADER_WRITES_TO_NORMAL
	%normal% = cm_SafeNormalize(%normal%, vec3(0.0, 0.0, -1.0));
#endif
#ifdef ALPHA_TEST_THRESHOLD
	if (%opacity% < ALPHA_TEST_THRESHOLD)
		discard;
#endif
#if defined(IS_DEPTH_PASS)
	%out.color% = vec4(gl_FragCoord.zzz, 1.0);
#elif defined(IS_DEFERRED_ATTRIBUTE_PASS)
	%out.color0% = vec4(%diffuse%, 1.0);
	%out.color1% = vec4(%normal%, vPixelPos.z);
	%out.color2% = vec4(%specular%, %glossiness%);
	%out.color3% = vec4(%constant%, 0.0);
#elif defined(IS_FORWARD_CONSTANT_PASS)
	vec3 sf_color = vAmbientColor * %diffuse% + %constant%;
	%out.color% = vec4(mix(sf_color, vFogColor, cm_FogFactor(vPixelPos.z)), %opacity%);
#elif defined(IS_FORWARD_LIGHT_CONTRIBUTION_PASS)
	vec3 sf_diffuse_light;
	vec3 sf_specular_light;
#if defined(POINT_LIGHT_MODEL)
	lm_PointLight(vPixelPos, %normal%, %glossiness%, sf_diffuse_light, sf_specular_light);
	vec3 sf_toward_light = lm_ToPointLight(vPixelPos);
#elif defined(LINEAR_LIGHT_MODEL)
	lm_LinearLight(vPixelPos, %normal%, %glossiness%, sf_diffuse_light, sf_specular_light);
	vec3 sf_toward_light = lm_ToLinearLight();
#else
	lm_SpotLight(vPixelPos, %normal%, %glossiness%, sf_diffuse_light, sf_specular_light);
	vec3 sf_toward_light = lm_ToPointLight(vPixelPos);
#endif
	vec3 sf_light = %diffuse% * sf_diffuse_light + %specular% * sf_specular_light;
#ifdef LIGHT_CAST_SHADOW
	sf_light *= mix(vLightShadowColor, vec3(1.0), sc_Lit(vPixelPos, sf_toward_light));
#endif
#ifdef USE_PROJECTION_MAP
	sf_light *= sf_ProjectionColor(vPixelPos);
#endif
	%out.color% = vec4(sf_light * (1.0 - cm_FogFactor(vPixelPos.z)), %opacity%);
#elif defined(IS_POSTPROCESS_NORMALDEPTH_PASS)
	%out.color% = vec4(%normal% * 0.5 + 0.5, gl_FragCoord.z);
#elif defined(IS_POSTPROCESS_VELOCITY_PASS)
	vec2 sf_ndc = (gl_FragCoord.xy - vViewport.xy) * vInverseViewportSize.xy * 2.0 - 1.0;
	vec2 sf_previous_ndc = vPixelPrevious.xy / vPixelPrevious.z;
	%out.color% = vec4((sf_ndc - sf_previous_ndc) * 0.25 + 0.5, 0.0, 1.0);
#elif defined(IS_PICKING_PASS)
	%out.color% = vPixelPickingId;
#endif
		%}
	}
}
