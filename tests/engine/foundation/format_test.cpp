/*
 * Checks text patterns whose numbered placeholders are filled by successive arg calls. Each call
 * replaces one placeholder, the lowest number still in the text, so the order of the calls matters
 * and not the numbers themselves. An empty result has a null c_str, which text_of turns into a
 * visible marker.
 */
#include "engine/foundation/format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text_of(const vx::format &f) { return f.c_str() ? std::string(f.c_str()) : std::string("<null>"); }

} // namespace

// Other areas provide to_string beside their own types; arg then takes them as well.
namespace paint {
enum class Shade { Dark, Light };
// Found through the namespace of its argument, so it needs to stand beside Shade.
vx::string to_string(Shade shade) { return shade == Shade::Dark ? "dark" : "light"; }
} // namespace paint

namespace {

using paint::Shade;

TEST(Format, EachArgumentFillsTheLowestPlaceholder) {
	struct Case {
		const char *pattern;
		int count;
		const char *arguments[3];
		const char *expected;
	};
	// In "%10 and %9" the first argument takes %9 and the second %10. Inserted text is searched
	// again: "%0" put into "%1 %2" gives "%0 %2", and the next argument then replaces %0. Surplus
	// arguments are ignored, and a null one counts as empty text.
	const Case cases[] = {
	    {"Cannot load texture '%1'", 1, {"a.png"}, "Cannot load texture 'a.png'"},
	    {"%2 then %1", 2, {"x", "y"}, "y then x"},
	    {"%1%1", 1, {"a"}, "a%1"},
	    {"%1%1", 2, {"a", "b"}, "ab"},
	    {"%10 and %9", 1, {"a"}, "%10 and a"},
	    {"%10 and %9", 2, {"a", "b"}, "b and a"},
	    {"100%", 1, {"x"}, "100%"},
	    {"50%%1", 1, {"x"}, "50%x"},
	    {"%1 %2", 1, {"%0"}, "%0 %2"},
	    {"%1 %2", 2, {"%0", "x"}, "x %2"},
	    {"a%1b", 1, {nullptr}, "ab"},
	    {"%3%5", 3, {"x", "y", "z"}, "xy"},
	    {"%1", 1, {""}, "<null>"},
	    {"", 1, {"x"}, "<null>"},
	    {"%", 1, {"x"}, "%"},
	};
	for (const Case &c : cases) {
		vx::format f(c.pattern);
		for (int i = 0; i < c.count; ++i)
			f.arg(c.arguments[i]);
		EXPECT_EQ(text_of(f), c.expected) << c.pattern;
	}
}

TEST(Format, ValuesAreWrittenByTheirType) {
	// Only the low 32 bits are written: 0x100000005 becomes 5.
	EXPECT_EQ(text_of(vx::format("%1").arg(uint64_t(0x100000005ull))), "5");
	EXPECT_EQ(text_of(vx::format("%1").arg(size_t(42))), "42");
	EXPECT_EQ(text_of(vx::format("%1").arg(0.5f)), "0.5000");
	EXPECT_EQ(text_of(vx::format("%1").arg(uint8_t(255))), "255");
	EXPECT_EQ(text_of(vx::format("%1").arg(uint16_t(65535))), "65535");
	EXPECT_EQ(text_of(vx::format("%1").arg(-7)), "-7");
	EXPECT_EQ(text_of(vx::format("%1").arg(4000000000u)), "4000000000");
	EXPECT_EQ(text_of(vx::format("%1").arg(vx::string("str"))), "str");
	EXPECT_EQ(text_of(vx::format("%1").arg(vx::string())), "<null>");
	int object = 0;
	const std::string pointer = text_of(vx::format("%1").arg(&object));
	// One '#' and sixteen hexadecimal digits.
	EXPECT_EQ(pointer.size(), 17u);
	EXPECT_EQ(pointer[0], '#');
	EXPECT_EQ(pointer.find_first_not_of("#0123456789ABCDEF"), std::string::npos);
	// A non-const char array must be taken as text, not as a pointer.
	char writable[] = "chars";
	EXPECT_EQ(text_of(vx::format("%1").arg(writable)), "chars");
	EXPECT_EQ(text_of(vx::format("%1 and %2").arg(Shade::Dark).arg(Shade::Light)), "dark and light");
}

TEST(Format, ChainsAndConvertsToString) {
	const vx::string message = vx::format("Task worker #%1 of %2").arg(3).arg(8u);
	EXPECT_TRUE(message == "Task worker #3 of 8");
	const vx::string empty = vx::format("%1").arg("");
	EXPECT_EQ(empty.c_str(), nullptr);
}

} // namespace
