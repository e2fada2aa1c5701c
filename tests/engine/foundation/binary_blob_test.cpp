#include "engine/foundation/binary_blob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

TEST(BinaryBlob, WriteGrowsInWholeBlocksAndReadsFollowTheCursor) {
	vx::BinaryBlob blob;
	EXPECT_EQ(blob.GetCapacity(), 0u);
	ASSERT_TRUE(blob.WriteInt(1));
	EXPECT_EQ(blob.GetCapacity(), 8192u);
	EXPECT_EQ(blob.GetDataSize(), 4u);
	EXPECT_EQ(blob.GetCursor(), 4u);
	EXPECT_EQ(blob.ReadInt(), 0); // at the end
	EXPECT_EQ(blob.GetCursor(), 4u);
	ASSERT_TRUE(blob.SetCursor(0));
	EXPECT_EQ(blob.ReadInt(), 1);

	vx::BinaryBlob exact;
	std::vector<char> bytes(8192, 'x');
	ASSERT_TRUE(exact.Write(bytes.data(), bytes.size()));
	EXPECT_EQ(exact.GetCapacity(), 16384u);
}

// Appends in pieces of any size grow the capacity by half at least: a blob grown by exactly what
// each piece needs copied itself whole at every 8 KB, a cost with the square of the data.
TEST(BinaryBlob, AppendsGrowGeometricallyWhateverThePieces) {
	for (uint64_t piece : {uint64_t(1), uint64_t(100), uint64_t(4096), uint64_t(8192), uint64_t(20000)}) {
		SCOPED_TRACE(piece);
		vx::BinaryBlob blob;
		const std::vector<char> bytes(piece, 'p');
		uint64_t capacity = 0;
		int growths = 0;
		while (blob.GetDataSize() < (uint64_t(8) << 20)) {
			ASSERT_TRUE(blob.Write(bytes.data(), piece));
			if (blob.GetCapacity() != capacity) {
				// A whole number of blocks above the data, at least half again what it was.
				EXPECT_EQ(blob.GetCapacity() % 8192, 0u);
				EXPECT_GT(blob.GetCapacity(), blob.GetDataSize());
				EXPECT_GE(blob.GetCapacity(), capacity + capacity / 2);
				capacity = blob.GetCapacity();
				++growths;
			}
		}
		EXPECT_LE(growths, 25) << "8 MB from 8 KB in steps of half again take 18 growths";
		// The bytes written before each growth were kept.
		for (uint64_t at : {uint64_t(0), blob.GetDataSize() / 2, blob.GetDataSize() - 1})
			ASSERT_EQ(blob.GetData()[at], 'p') << at;
	}
	// A cursor moved past the capacity grows it the same way.
	vx::BinaryBlob moved;
	ASSERT_TRUE(moved.SetCursor(100000));
	const uint64_t first = moved.GetCapacity();
	EXPECT_EQ(first, 106496u);
	ASSERT_TRUE(moved.SetCursor(first + 1));
	EXPECT_EQ(moved.GetCapacity(), 163840u) << "106496 and half again, in whole blocks";
}

TEST(BinaryBlob, TypedValuesRoundTripLittleEndian) {
	vx::BinaryBlob blob;
	blob.WriteByte(-2);
	blob.WriteShort(-300);
	blob.WriteInt(-70000);
	blob.WriteUnsignedByte(250);
	blob.WriteUnsignedShort(65000);
	blob.WriteUnsignedInt(0xDEADBEEF);
	blob.WriteFloat(1.5f);
	EXPECT_EQ(blob.GetDataSize(), 1u + 2 + 4 + 1 + 2 + 4 + 4);
	const unsigned char *raw = reinterpret_cast<const unsigned char *>(blob.GetData());
	EXPECT_EQ(raw[1], 0xD4); // -300 = 0xFED4, low byte first
	EXPECT_EQ(raw[2], 0xFE);
	blob.SetCursor(0);
	EXPECT_EQ(blob.ReadByte(), -2);
	EXPECT_EQ(blob.ReadShort(), -300);
	EXPECT_EQ(blob.ReadInt(), -70000);
	EXPECT_EQ(blob.ReadUnsignedByte(), 250);
	EXPECT_EQ(blob.ReadUnsignedShort(), 65000);
	EXPECT_EQ(blob.ReadUnsignedInt(), 0xDEADBEEFu);
	EXPECT_EQ(blob.ReadFloat(), 1.5f);
	EXPECT_EQ(blob.ReadUnsignedByte(), 0);
	EXPECT_EQ(blob.ReadShortAt(1), -300);
	EXPECT_EQ(blob.GetCursor(), 3u);
	EXPECT_EQ(blob.ReadIntAt(100), 0);
	EXPECT_EQ(blob.GetCursor(), 100u);
}

TEST(BinaryBlob, PositionedWriteLeavesTheGapUnwritten) {
	vx::BinaryBlob blob;
	ASSERT_TRUE(blob.WriteIntAt(7, 100));
	EXPECT_EQ(blob.GetDataSize(), 104u);
	EXPECT_EQ(blob.GetCursor(), 104u);
	EXPECT_EQ(blob.ReadIntAt(100), 7);
	// A cursor past the capacity grows the storage first.
	ASSERT_TRUE(blob.SetCursor(20000));
	EXPECT_EQ(blob.GetCapacity(), 24576u);
	EXPECT_EQ(blob.GetDataSize(), 104u);
}

TEST(BinaryBlob, ResetKeepsStorageAndFreeDropsIt) {
	vx::BinaryBlob blob;
	blob.WriteInt(5);
	blob.Reset();
	EXPECT_EQ(blob.GetCapacity(), 8192u);
	EXPECT_EQ(blob.GetDataSize(), 0u);
	EXPECT_EQ(blob.ReadByte(), 0);
	blob.Free();
	EXPECT_EQ(blob.GetCapacity(), 0u);
	EXPECT_EQ(blob.GetData(), nullptr);
}

TEST(BinaryBlob, ArraysOfValues) {
	vx::BinaryBlob blob;
	vx::array<int16_t> shorts;
	shorts.resize(3);
	shorts[0] = 1;
	shorts[1] = -2;
	shorts[2] = 3;
	ASSERT_TRUE(blob.WriteShorts(shorts));
	EXPECT_EQ(blob.GetDataSize(), 6u);
	blob.SetCursor(2);
	vx::array<int16_t> tail = blob.ReadShorts(2);
	ASSERT_EQ(tail.count(), 2u);
	EXPECT_EQ(tail[0], -2);
	EXPECT_EQ(tail[1], 3);
	// More than the data holds: the values that remain, and no room made for the rest.
	blob.SetCursor(2);
	vx::array<int16_t> too_many = blob.ReadShorts(3);
	ASSERT_EQ(too_many.count(), 2u);
	EXPECT_EQ(too_many[0], -2);
	EXPECT_EQ(too_many[1], 3);
	EXPECT_EQ(blob.GetCursor(), 6u);
	EXPECT_EQ(blob.ReadInts(0xFFFFFFFFu).count(), 0u);
	EXPECT_EQ(vx::BinaryBlob().ReadFloats(0xFFFFFFFFu).count(), 0u);
	blob.SetCursor(100);
	EXPECT_EQ(blob.ReadBytes(0xFFFFFFFFu).count(), 0u);
	EXPECT_EQ(blob.GetCursor(), 100u);
}

TEST(BinaryBlob, CommitCountsBytesFilledDirectly) {
	vx::BinaryBlob blob;
	ASSERT_TRUE(blob.Grow(3));
	std::memcpy(blob.GetData(), "abc", 3);
	ASSERT_TRUE(blob.Commit(3));
	EXPECT_EQ(blob.GetDataSize(), 3u);
	EXPECT_EQ(blob.ReadUnsignedByteAt(1), 'b');
}

TEST(BinaryBlob, CopiesAndByteArrays) {
	vx::BinaryBlob blob;
	blob.WriteInt(11);
	blob.WriteInt(22);
	blob.SetCursor(4);
	vx::BinaryBlob copy(blob);
	EXPECT_EQ(copy.GetDataSize(), 8u);
	EXPECT_EQ(copy.GetCursor(), 4u);
	EXPECT_EQ(copy.ReadInt(), 22);

	vx::ByteArray bytes = vx::BinaryBlobToByteArray(blob);
	ASSERT_EQ(bytes.count(), 8u);
	vx::BinaryBlob back = vx::BinaryBlobFromByteArray(bytes);
	EXPECT_EQ(back.GetDataSize(), 8u);
	EXPECT_EQ(back.GetCursor(), 8u);
	EXPECT_EQ(back.ReadIntAt(0), 11);

	vx::BinaryBlob empty = vx::BinaryBlobFromByteArray(vx::ByteArray());
	EXPECT_EQ(empty.GetCapacity(), 0u);
	EXPECT_EQ(empty.GetDataSize(), 0u);
	EXPECT_EQ(vx::BinaryBlobToByteArray(empty).count(), 0u);
}

TEST(BinaryBlob, MovesHandTheBytesOverAndLeaveTheSourceEmpty) {
	vx::BinaryBlob blob;
	blob.WriteInt(33);
	blob.WriteInt(44);
	const char *bytes = blob.GetData();
	vx::BinaryBlob moved(std::move(blob));
	EXPECT_EQ(moved.GetData(), bytes) << "no copy";
	EXPECT_EQ(moved.GetDataSize(), 8u);
	EXPECT_EQ(moved.GetCursor(), 8u);
	EXPECT_EQ(moved.ReadIntAt(4), 44);
	EXPECT_EQ(blob.GetDataSize(), 0u);
	EXPECT_EQ(blob.GetCapacity(), 0u);
	EXPECT_TRUE(blob.WriteInt(5)) << "the source is usable again";

	vx::BinaryBlob assigned;
	assigned.WriteInt(1);
	assigned = std::move(moved);
	EXPECT_EQ(assigned.GetData(), bytes);
	EXPECT_EQ(assigned.ReadIntAt(0), 33);
	EXPECT_EQ(moved.GetDataSize(), 0u);
	vx::BinaryBlob &self = assigned;
	assigned = std::move(self);
	EXPECT_EQ(assigned.ReadIntAt(0), 33) << "moving onto itself keeps the bytes";
}

std::vector<float> blur(std::vector<float> values, unsigned nx, unsigned ny, unsigned nz) {
	vx::BinaryBlob blob;
	blob.Write(values.data(), values.size() * sizeof(float));
	vx::BinaryBlobBlur3d(blob, nx, ny, nz);
	std::vector<float> out(values.size());
	std::memcpy(out.data(), blob.GetData(), out.size() * sizeof(float));
	return out;
}

TEST(BinaryBlob, BlurRunsInPlaceAlongEachAxis) {
	const float third = 0.33333334f;
	EXPECT_EQ(blur({0, 6, 0}, 3, 1, 1), (std::vector<float>{0, 6 * third, 0}));
	// The second step already sees the new value of the first.
	const float first = 3 * third;
	EXPECT_EQ(blur({0, 3, 0, 0}, 4, 1, 1), (std::vector<float>{0, first, (first + 0 + 0) * third, 0}));
	// Along y (slabs of nx * nz) and along z (rows of nx): a column of three.
	EXPECT_EQ(blur({0, 6, 0}, 1, 3, 1), (std::vector<float>{0, 6 * third, 0}));
	EXPECT_EQ(blur({0, 6, 0}, 1, 1, 3), (std::vector<float>{0, 6 * third, 0}));
	// Axes of one or two elements are left alone.
	EXPECT_EQ(blur({1, 9, 4, 7}, 2, 2, 1), (std::vector<float>{1, 9, 4, 7}));
}

// Sizes whose float count exceeds the blob (also sizes whose product wraps in 32 bits) leave it
// untouched instead of reading and writing past it.
TEST(BinaryBlob, BlurLeavesShortBlobsAlone) {
	struct Case {
		unsigned nx, ny, nz;
	};
	const std::vector<float> values{0, 6, 0, 6, 0, 6, 0, 6};
	for (const Case c : {Case{3, 3, 1}, Case{9, 1, 1}, Case{65536, 65536, 1},
	                     Case{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, Case{65536, 65536, 65536}}) {
		EXPECT_EQ(blur(values, c.nx, c.ny, c.nz), values) << c.nx << " x " << c.ny << " x " << c.nz;
	}
	EXPECT_NE(blur(values, 8, 1, 1), values) << "the exact size is blurred";
	EXPECT_EQ(vx::FloatVolumeCount(65536, 65536, 1), uint64_t(1) << 32);
	EXPECT_EQ(vx::FloatVolumeCount(0xFFFFFFFFu, 0xFFFFFFFFu, 2), UINT64_MAX);
}

} // namespace
