// Inputs found by fuzzing the document readers, each with what it must read as.
#include "engine/document/json_document_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vx {
namespace {

// The JSON parser library's own full-precision conversion took the bit length of a zero
// significand for "0e40" (all digits zero, exponent past its fast path) and for
// "184467440737095516156" (rounding the first 20 digits up wraps to zero): undefined behaviour,
// and in an optimised build a huge or tiny number. It also read "9e308" as a tiny number.
TEST(ReaderRegression, JSONNumberLiteralsReadAsTheNearestValue) {
	const float inf = HUGE_VALF;
	const struct {
		const char *literal;
		float expected;
	} floats[] = {
	    {"0e40", 0.0f},
	    {"0.000e100", 0.0f},
	    {"-0e23", -0.0f},
	    {"0e-30", 0.0f},
	    {"-0.0e-300", -0.0f},
	    {"184467440737095516156", 1.84467440737095516156e20f},
	    {"1844674407370955161.56e1", 1.84467440737095516156e19f},
	    {"-184467440737095516156e-40", -1.84467440737095516156e-20f},
	    {"9e308", inf},
	    {"-9e308", -inf},
	    {"2e-324", 0.0f},
	    {"-1e-400", -0.0f},
	    {"0.1", 0.1f},
	    {"16777217.0", 16777216.0f},
	    {"3.4028235e38", 3.4028235e38f},
	    {"1e-45", 1e-45f},
	};
	for (const auto &c : floats) {
		SCOPED_TRACE(c.literal);
		const std::string text = std::string("{\"a\": ") + c.literal + ", \"b\": 0.5}";
		JSONDocumentReader reader;
		ASSERT_TRUE(reader.FromString(string(text.c_str())));
		float value = 7;
		int whole = 7;
		ASSERT_TRUE(reader.ReadFloat("a", value));
		EXPECT_EQ(value, c.expected);
		EXPECT_EQ(std::signbit(value), std::signbit(c.expected));
		EXPECT_FALSE(reader.ReadInt("a", whole)); // still a float literal
		ASSERT_TRUE(reader.ReadFloat("b", value));
		EXPECT_EQ(value, 0.5f);
	}
}

// Whole literals keep their integer kind up to 64 bits, as before.
TEST(ReaderRegression, JSONWholeLiteralsStayIntegers) {
	JSONDocumentReader reader;
	ASSERT_TRUE(reader.FromString(string("{\"zero\": -0, \"min\": -2147483648, \"max\": 4294967295, "
	                                     "\"wide\": 18446744073709551615, \"below\": -9223372036854775808}")));
	int i = 7;
	unsigned int u = 7;
	float f = 7;
	EXPECT_TRUE(reader.ReadInt("zero", i));
	EXPECT_EQ(i, 0);
	EXPECT_TRUE(reader.ReadUnsignedInt("zero", u));
	EXPECT_TRUE(reader.ReadInt("min", i));
	EXPECT_EQ(i, -2147483647 - 1);
	EXPECT_TRUE(reader.ReadUnsignedInt("max", u));
	EXPECT_EQ(u, 4294967295u);
	for (const char *name : {"wide", "below"}) {
		SCOPED_TRACE(name);
		EXPECT_FALSE(reader.ReadInt(name, i));
		EXPECT_FALSE(reader.ReadUnsignedInt(name, u));
		EXPECT_FALSE(reader.ReadFloat(name, f));
	}
}

} // namespace
} // namespace vx
