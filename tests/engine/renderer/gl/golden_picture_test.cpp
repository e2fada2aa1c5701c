/*
 * Checks the golden-picture comparison against fixtures it writes itself into a temporary folder.
 * A small picture is saved first; the tests then alter it or swap it for others, and look at both
 * the verdict and the presence of the .actual.pam file.
 */
#include "tests/engine/renderer/gl/golden_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using vx::Picture;

class GoldenPicture : public ::testing::Test {
protected:
	void SetUp() override {
		// mkdtemp fills in the X characters in place, so the pattern has to be a writable array.
		char pattern[] = "/tmp/golden_XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		folder = pattern;
		picture.AllocAs(3, 2, Picture::RGBA8);
		for (uint32_t i = 0; i < picture.GetBufferSize(); ++i)
			picture.GetData()[i] = uint8_t(i * 10);
		ASSERT_TRUE(vx::test::WritePam(folder + "/fixture.pam", picture));
	}
	void TearDown() override { std::filesystem::remove_all(folder); }
	bool ActualWritten() { return std::filesystem::exists(folder + "/fixture.actual.pam"); }

	std::string folder;
	Picture picture;
};

TEST_F(GoldenPicture, ComparesEachChannelWithinTheTolerance) {
	EXPECT_TRUE(vx::test::MatchesGolden(picture, "fixture", 0, folder));
	EXPECT_FALSE(ActualWritten());
	// Byte 17 goes from 170 to 172. It is channel 1 of pixel 4, which in a picture 3 wide is (1,
	// 1), the place the message must name.
	picture.GetData()[17] += 2;
	struct Case {
		int tolerance;
		bool matches;
	};
	// The passing tolerance comes last, so it also has to delete the file the failures left.
	for (const Case &c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
		EXPECT_EQ(bool(vx::test::MatchesGolden(picture, "fixture", c.tolerance, folder)), c.matches) << c.tolerance;
		EXPECT_EQ(ActualWritten(), !c.matches) << "a mismatch leaves the capture beside the fixture";
	}
	const std::string message = vx::test::MatchesGolden(picture, "fixture", 0, folder).message();
	EXPECT_NE(message.find("pixel (1, 1) channel 1"), std::string::npos) << message;
}

TEST_F(GoldenPicture, MissingFixturesAndOtherSizesFail) {
	EXPECT_FALSE(vx::test::MatchesGolden(picture, "absent", 0, folder));
	vx::test::PamImage written;
	ASSERT_TRUE(vx::test::ReadPam(folder + "/absent.actual.pam", written)) << "the capture is kept for a new fixture";
	EXPECT_EQ(written.width, 3u);
	EXPECT_EQ(written.rgba[5], 50);

	Picture wider(4, 2, Picture::RGBA8);
	// A tolerance of 255 accepts any channel value, which leaves the size to cause the failure.
	EXPECT_FALSE(vx::test::MatchesGolden(wider, "fixture", 255, folder));
	EXPECT_TRUE(ActualWritten());
	Picture gray(3, 2, Picture::Gray8);
	EXPECT_FALSE(vx::test::MatchesGolden(gray, "fixture", 255, folder));
}

} // namespace
