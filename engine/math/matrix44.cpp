/*
 * Loads, inverts and composes full 4×4 matrices and runs arrays of vectors through them. The
 * arithmetic works directly on the storage e[4·r + c] with column vectors, so an output component
 * is one contiguous group of four dotted with the input. The transforms never divide by w: their
 * results stay homogeneous and any divide is left to the caller. Inverse is the one operation that
 * can fail, and it says so through its return value.
 */
#include "engine/math/matrix44.h"

namespace vx {

void Matrix44::Set(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8, float a9,
                   float a10, float a11, float a12, float a13, float a14, float a15) {
	const float v[16] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15};
	// Transposes the argument order into storage: a1 (k = 1) lands in e[4] and a4 (k = 4) in e[1],
	// so a0..a3 end up in e[0], e[4], e[8], e[12], which GetRow(0) reads back.
	for (int k = 0; k < 16; ++k)
		e[4 * (k % 4) + k / 4] = v[k];
}

// Classical adjugate by cofactor expansion. Transposing a matrix transposes its inverse, so
// the same expressions serve either reading of the storage.
bool Matrix44::Inverse(Matrix44 &out) const {
	const float *m = e;
	// The cofactors are collected in a local array because each of them reads nine elements of the
	// source; out is written only once all are done, so out may be this same matrix.
	float inv[16];
	inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
	         m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
	inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
	         m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
	inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
	         m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
	inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
	          m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
	inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
	         m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
	inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
	         m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
	inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
	         m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
	inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
	          m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
	inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
	         m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
	inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
	         m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
	inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
	          m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
	inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
	          m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
	inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
	         m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
	inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
	         m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
	inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
	          m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
	inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
	          m[8] * m[2] * m[5];

	// Expansion along the first line, reusing the four cofactors already computed. For a diagonal
	// (2, 4, 5, 1), inv[0] is 20, det is 40, and out.e[0] becomes 20 / 40 = 0.5.
	const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
	// Written as a negated pair of comparisons so that NaN, which fails both, is rejected together
	// with 0.
	if (!(det < 0.f || det > 0.f))
		return false;
	const float k = 1.f / det;
	for (int i = 0; i < 16; ++i)
		out.e[i] = inv[i] * k;
	return true;
}

Matrix44 Matrix44::operator*(const Matrix4 &m) const {
	Matrix44 d;
	for (int r = 0; r < 4; ++r) {
		const float *p = e + 4 * r;
		for (int c = 0; c < 4; ++c)
			d.e[4 * r + c] = p[0] * m.e[c] + p[1] * m.e[4 + c] + p[2] * m.e[8 + c];
		// The implicit last line (0, 0, 0, 1) of m contributes p[3] to the last column and nothing
		// to the others.
		d.e[4 * r + 3] = d.e[4 * r + 3] + p[3];
	}
	return d;
}

void Matrix44::Transform(Vector4 *out, const Vector4 *in, uint32_t count) const {
	const float *m = e;
	for (uint32_t i = 0; i < count; ++i) {
		// The input is copied before the first write, so out and in may be the same array.
		const float x = in[i].x, y = in[i].y, z = in[i].z, w = in[i].w;
		out[i].x = m[0] * x + m[1] * y + m[2] * z + m[3] * w;
		out[i].y = m[4] * x + m[5] * y + m[6] * z + m[7] * w;
		out[i].z = m[8] * x + m[9] * y + m[10] * z + m[11] * w;
		out[i].w = m[12] * x + m[13] * y + m[14] * z + m[15] * w;
	}
}

// Same as Transform with w taken as 1, so the last column is added unscaled. Here out must not
// overlap in: four components are written for three read, which would run over inputs still to
// come.
void Matrix44::TransformPoints(Vector4 *out, const Vector3 *in, uint32_t count) const {
	const float *m = e;
	for (uint32_t i = 0; i < count; ++i) {
		const float x = in[i].x, y = in[i].y, z = in[i].z;
		out[i].x = m[0] * x + m[1] * y + m[2] * z + m[3];
		out[i].y = m[4] * x + m[5] * y + m[6] * z + m[7];
		out[i].z = m[8] * x + m[9] * y + m[10] * z + m[11];
		out[i].w = m[12] * x + m[13] * y + m[14] * z + m[15];
	}
}

} // namespace vx
