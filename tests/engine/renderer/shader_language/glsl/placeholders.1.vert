/*
	Converted to GLSL from 'placeholders.isl'
	Vertex shader using the OpenGL 3.3 profile.
*/

#version 330 core

#define GLSL_API 330

#define IS_VERTEX_SHADER

#define _mtx_mul(A, B) ((A)*(B))
mat3 _mat4_to_mat3(mat4 m) { return mat3(m[0].xyz, m[1].xyz, m[2].xyz); }
mat3 _build_mat3(vec3 a, vec3 b, vec3 c) { return mat3(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z); }

in vec3 vPosition;
in vec3 vNormal;
in vec2 vUV0;
in vec2 vUV1;
in vec2 vUV2;
in vec2 vUV3;
in vec4 vColor0;
in vec4 vColor1;
in vec4 vColor2;
in vec4 vColor3;
in vec3 vTangent;
in vec3 vBitangent;
in vec4 vBoneIndex;
in vec4 vBoneWeight;
in mat4 vInstanceModelMatrix;
in mat4 vInstancePreviousModelMatrix;
in vec4 vInstancePickingId;
uniform float vClock;
uniform vec4 vViewport;
uniform int vTechniqueIsForward;
uniform float vFxScale;
uniform vec4 vInverseInternalResolution;
uniform vec4 vInverseViewportSize;
uniform vec3 vAmbientColor;
uniform vec3 vFogColor;
uniform vec3 vFogState;
uniform sampler2D vDepthBuffer;
uniform sampler2D vFrameBuffer;
uniform sampler2D vGBuffer0;
uniform sampler2D vGBuffer1;
uniform sampler2D vGBuffer2;
uniform sampler2D vGBuffer3;
uniform vec3 vViewVector;
uniform vec4 vViewPosition;
uniform vec4 vViewState;
uniform mat4 vModelMatrix;
uniform mat4 vInverseModelMatrix;
uniform mat3 vNormalMatrix;
uniform mat4 vPreviousModelMatrix;
uniform mat4 vViewMatrix;
uniform mat4 vInverseViewMatrix;
uniform mat4 vModelViewMatrix;
uniform mat3 vNormalViewMatrix;
uniform mat4 vProjectionMatrix;
uniform mat4 vViewProjectionMatrix;
uniform mat4 vModelViewProjectionMatrix;
uniform vec4 vLightState;
uniform vec3 vLightDiffuseColor;
uniform vec3 vLightSpecularColor;
uniform vec3 vLightShadowColor;
uniform vec3 vLightViewPosition;
uniform vec3 vLightViewDirection;
uniform mat4 vLightShadowMatrix[6];
uniform float vInverseShadowMapSize;
uniform sampler2DShadow vLightShadowMap;
uniform vec4 vLightPSSMSliceDistance;
uniform mat4 vViewToLightMatrix;
uniform sampler2D vLightProjectionMap;
uniform mat4 vBoneMatrix[48];
uniform mat4 vPreviousBoneMatrix[48];
uniform vec4 vPickingId;
uniform sampler2D vTerrainHeightmap;
uniform vec2 vTerrainHeightmapSize;
uniform vec3 vTerrainSize;
uniform vec3 vTerrainPatchOrigin;
uniform vec3 vTerrainPatchSize;


vec3 _o_position;
vec3 _o_normal;
		

void main()
{

	_o_position = vPosition;
	_o_normal = vNormal;
	gl_Position = vec4(_o_position + _o_normal, 1.0);
	// %out.position%_x and x%position% are not placeholders
		
}
