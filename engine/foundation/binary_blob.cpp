/*
 * Keeps bytes in storage that grows in blocks, and converts or blurs what it holds. Writes ask
 * Grow for room past the cursor, then advance the cursor and raise the data size if the cursor has
 * passed it. SetCursor can enlarge the storage too, but leaves the data size alone. Code that
 * fills the storage directly calls Grow first, fills the bytes, then calls Commit.
 */
#include "engine/foundation/binary_blob.h"

#include "engine/foundation/log.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vx {

namespace {

constexpr uint64_t block = 8192;
constexpr uint64_t largest_capacity = 0xFFFFFFFFu;
// The largest capacity in whole blocks.
constexpr uint64_t largest_blocks = largest_capacity / block * block;

} // namespace

BinaryBlob::BinaryBlob(const BinaryBlob &other) { *this = other; }

BinaryBlob &BinaryBlob::operator=(const BinaryBlob &other) {
	// Without this test Reset would empty the source before its bytes are copied.
	if (this == &other)
		return *this;
	Reset();
	Write(other.storage.data(), other.data_size);
	// Write leaves the cursor behind the last byte copied, so the source's position is set last.
	SetCursor(other.cursor);
	return *this;
}

BinaryBlob::BinaryBlob(BinaryBlob &&other) noexcept { *this = std::move(other); }

BinaryBlob &BinaryBlob::operator=(BinaryBlob &&other) noexcept {
	if (this == &other)
		return *this;
	storage = std::move(other.storage);
	data_size = std::exchange(other.data_size, 0);
	cursor = std::exchange(other.cursor, 0);
	return *this;
}

bool BinaryBlob::Grow(uint64_t n) {
	// Both terms stay below 2^32, so their sum cannot wrap. The cursor is tested too because
	// ReadAt sets it to whatever position it is given.
	if (n > largest_capacity || cursor > largest_capacity)
		return false;
	return Reserve(cursor + n);
}

bool BinaryBlob::Reserve(uint64_t end) {
	const uint64_t capacity = storage.count();
	const uint64_t needed = (end / block + 1) * block;
	if (needed <= capacity)
		return true;
	if (needed > largest_capacity)
		return false;
	// Half as much again as the blob holds, in whole blocks: growth by exactly what is appended
	// would copy the whole blob at every append, a cost that grows with the square of the data.
	const uint64_t geometric = std::min((capacity + capacity / 2 + block - 1) / block * block, largest_blocks);
	// With a capacity of 81920, an end of 81921 needs 90112 but tries 122880 first.
	if (geometric > needed && storage.resize(static_cast<uint32_t>(geometric)))
		return true;
	return storage.resize(static_cast<uint32_t>(needed));
}

bool BinaryBlob::SetCursor(uint64_t position) {
	// The limit is tested before Reserve, whose rounding would wrap to 0 for a position near 2^64
	// and report success.
	if (position > storage.count() && (position > largest_capacity || !Reserve(position)))
		return false;
	cursor = position;
	return true;
}

void BinaryBlob::Reset() {
	cursor = 0;
	data_size = 0;
}

void BinaryBlob::Free() {
	storage.resize(0);
	Reset();
}

bool BinaryBlob::Commit(uint64_t n) {
	if (!Grow(n))
		return false;
	cursor += n;
	if (cursor > data_size)
		data_size = cursor;
	return true;
}

bool BinaryBlob::Write(const void *bytes, uint64_t count) {
	if (!Grow(count))
		return false;
	if (count)
		std::memcpy(storage.data() + cursor, bytes, count);
	cursor += count;
	if (cursor > data_size)
		data_size = cursor;
	return true;
}

// Checks no bounds: Read and ReadMany first make sure that width bytes remain.
void BinaryBlob::CopyOut(void *target, uint64_t width) {
	std::memcpy(target, storage.data() + cursor, width);
	cursor += width;
}

ByteArray BinaryBlobToByteArray(const BinaryBlob &blob) {
	ByteArray bytes;
	const uint32_t size = static_cast<uint32_t>(blob.GetDataSize());
	if (size && bytes.resize(size))
		std::memcpy(bytes.data(), blob.GetData(), size);
	return bytes;
}

// The cursor ends up behind the bytes, so a reader has to move it to 0 first.
BinaryBlob BinaryBlobFromByteArray(const ByteArray &bytes) {
	BinaryBlob blob;
	if (bytes.count())
		blob.Write(bytes.data(), bytes.count());
	return blob;
}

uint64_t FloatVolumeCount(unsigned int nx, unsigned int ny, unsigned int nz) {
	uint64_t product = 0;
	if (__builtin_mul_overflow(uint64_t(nx), uint64_t(ny), &product) ||
	    __builtin_mul_overflow(product, uint64_t(nz), &product))
		return UINT64_MAX;
	return product;
}

// Works in place, so each mean takes in the neighbour already blurred: a row of 0, 9, 0, 0 becomes
// about 0, 3, 1, 0.
void BinaryBlobBlur3d(BinaryBlob &blob, unsigned int nx, unsigned int ny, unsigned int nz) {
	float *v = reinterpret_cast<float *>(blob.GetData());
	if (!v)
		return;
	// A blob shorter than the volume would be read and written past its end.
	if (FloatVolumeCount(nx, ny, nz) > blob.GetDataSize() / sizeof(float)) {
		error("BinaryBlobBlur3d: the blob holds fewer floats than the volume's sizes need");
		return;
	}
	const float third = 0.33333334f;
	const size_t slab = size_t(nx) * nz;
	// Along x, in every row.
	if (nx > 2)
		for (size_t row = 0; row < size_t(ny) * nz; ++row) {
			float *r = v + row * nx;
			for (unsigned x = 1; x + 1 < nx; ++x)
				r[x] = (r[x - 1] + r[x] + r[x + 1]) * third;
		}
	// Along y, neighbours one slab apart.
	if (ny > 2)
		for (size_t z = 0; z < nz; ++z)
			for (unsigned y = 1; y + 1 < ny; ++y)
				for (unsigned x = 0; x < nx; ++x) {
					float *e = v + y * slab + z * nx + x;
					*e = (e[-ptrdiff_t(slab)] + *e + e[slab]) * third;
				}
	// Along z, neighbours one row apart.
	if (nz > 2)
		for (size_t y = 0; y < ny; ++y)
			for (unsigned z = 1; z + 1 < nz; ++z)
				for (unsigned x = 0; x < nx; ++x) {
					// Negating the unsigned nx itself would give a huge positive index, hence the
					// signed type.
					float *e = v + y * slab + z * nx + x;
					*e = (e[-ptrdiff_t(nx)] + *e + e[nx]) * third;
				}
}

} // namespace vx
