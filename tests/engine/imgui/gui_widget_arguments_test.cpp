// What the widgets hand the library for what a script gives: formats that printf could misread
// never get through, limits and flags stay within what the library accepts.
#include "engine/imgui/gui_widget_arguments.h"

#include <gtest/gtest.h>

#include <imgui.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

namespace vx::gui {
namespace {

// Checks the functions that turn what a script gives a widget into values the library accepts.
// They work in two ways: a format that does not fit is replaced as a whole by a default, while
// numbers and flags are cut to a range or a set of bits. Each test is a table of given and
// expected values, and needs neither a renderer nor a library context.
TEST(SliderFormats, OnlyOneConversionOfTheSlidersKindGetsThrough) {
	// At most one of the two answers is true for an entry, and with both false the format must be
	// replaced for either kind of slider.
	struct Case {
		const char *format;
		bool for_floats, for_ints;
	};
	const Case cases[] = {
	    {"%.3f", true, false},
	    {"%f", true, false},
	    {"%e", true, false},
	    {"%g", true, false},
	    {"%d", false, true},
	    {"%.2f m/s", true, false},
	    {"speed %+08.3f", true, false},
	    {"%5d items", false, true},
	    {"100%% %.1f", true, false},
	    {"%d%%", false, true},
	    {"%-#  0 99.99f", true, false},
	    // Not one conversion of the kind.
	    {"", false, false},
	    {"plain", false, false},
	    {"%%", false, false},
	    {"%s", false, false},
	    {"%s %s %s", false, false},
	    {"%n", false, false},
	    {"%p", false, false},
	    {"%x", false, false},
	    {"%i", false, false},
	    {"%c", false, false},
	    {"%.3f %.3f", false, false},
	    {"%d %d", false, false},
	    {"%f%d", false, false},
	    {"%*d", false, false},
	    {"%.*f", false, false},
	    {"%lf", false, false},
	    {"%Lf", false, false},
	    {"%lld", false, false},
	    {"%hhd", false, false},
	    {"%1$d", false, false},
	    {"%999f", false, false},
	    {"%.999f", false, false},
	    {"%99999999999d", false, false},
	    {"%", false, false},
	    {"%.", false, false},
	    {"abc%", false, false},
	    {"%.3f%", false, false},
	    {"%F", false, false},
	};
	for (const Case &c : cases) {
		// An accepted format comes back unchanged and any other gives the default: "%5d items"
		// becomes "%.3f" for floats but stays as it is for ints.
		EXPECT_STREQ(FloatSliderFormat(c.format), c.for_floats ? c.format : "%.3f") << c.format;
		EXPECT_STREQ(IntSliderFormat(c.format), c.for_ints ? c.format : "%d") << c.format;
	}
	EXPECT_STREQ(FloatSliderFormat(nullptr), "%.3f");
	EXPECT_STREQ(IntSliderFormat(nullptr), "%d");
	EXPECT_STREQ(IntSliderFormat("%.0f"), "%d") << "the old default of the int sliders";
	// The 100,000 percent signs after the conversion form 50,000 pairs, each of which prints one
	// sign. Adding one more leaves a lone sign that starts a conversion, so the whole format is
	// rejected.
	const std::string long_format = std::string(100000, 'x') + "%.2f" + std::string(100000, '%');
	EXPECT_STREQ(FloatSliderFormat(long_format.c_str()), long_format.c_str()) << "an even run of %% is text";
	const std::string odd = long_format + "%";
	EXPECT_STREQ(FloatSliderFormat(odd.c_str()), "%.3f");
}

TEST(PrecisionFormats, MinusOneShowsThreeDecimalsOthersAreTakenBetween0And15) {
	// Only -1 has a special meaning. Other negatives are raised to 0, so -2 gives "%.0f", and
	// anything above 15 is lowered to 15.
	const std::pair<int, const char *> cases[] = {
	    {-1, "%.3f"},  {0, "%.0f"},  {1, "%.1f"},        {4, "%.4f"},       {15, "%.15f"},
	    {16, "%.15f"}, {-2, "%.0f"}, {INT_MAX, "%.15f"}, {INT_MIN, "%.0f"},
	};
	for (const auto &[precision, format] : cases)
		EXPECT_STREQ(PrecisionFormat(precision), format) << precision;
}

TEST(SliderLimits, StayWithinHalfTheTypesRange) {
	const float inf = std::numeric_limits<float>::infinity();
	// Half the range keeps the distance between two limits representable, as FLT_MAX / 2 -
	// (-FLT_MAX / 2) is just FLT_MAX. NaN has no nearest limit and becomes 0.
	const std::pair<float, float> floats[] = {
	    {0, 0},
	    {-1.5f, -1.5f},
	    {FLT_MAX / 2, FLT_MAX / 2},
	    {FLT_MAX, FLT_MAX / 2},
	    {-FLT_MAX, -FLT_MAX / 2},
	    {inf, FLT_MAX / 2},
	    {-inf, -FLT_MAX / 2},
	    {std::nanf(""), 0},
	    {FLT_MIN, FLT_MIN},
	};
	for (const auto &[given, taken] : floats)
		EXPECT_EQ(SliderLimit(given), taken) << given;
	// The lower limit mirrors the upper one: INT_MIN becomes -1073741823, so the widest span is
	// 2147483646 and still fits an int.
	const std::pair<int, int> ints[] = {
	    {0, 0},
	    {-7, -7},
	    {INT_MAX, INT_MAX / 2},
	    {INT_MIN, -(INT_MAX / 2)},
	    {INT_MAX / 2, INT_MAX / 2},
	    {INT_MAX / 2 + 1, INT_MAX / 2},
	};
	for (const auto &[given, taken] : ints)
		EXPECT_EQ(SliderLimit(given), taken) << given;
}

TEST(PlotSizes, StayWithinTwoToThe24Pixels) {
	const float inf = std::numeric_limits<float>::infinity();
	// The bound 16777216 is 2 to the 24th, up to which a float holds every whole number. Negative
	// sizes keep their sign, so -1 passes through and is not raised to 0.
	const std::pair<float, float> cases[] = {
	    {0, 0},          {-1, -1},          {120.5f, 120.5f},   {16777216, 16777216},  {3e9f, 16777216},
	    {inf, 16777216}, {-inf, -16777216}, {std::nanf(""), 0}, {-FLT_MAX, -16777216},
	};
	for (const auto &[given, taken] : cases)
		EXPECT_EQ(PlotSize(given), taken) << given;
}

TEST(WidgetFlags, TextFlagsKeepTheirSixteenBitsWithoutCallbacksAndPowerPicksTheCurve) {
	// The bits in 960 = 64 + 128 + 256 + 512 ask the library to call a callback, so they are
	// dropped, as are bits from 16 up. All ones therefore leave 65535 - 960 = 64575.
	const std::pair<uint32_t, int> text[] = {
	    {0, 0},
	    {2 | 4, ImGuiInputTextFlags_CharsHexadecimal | ImGuiInputTextFlags_CharsUppercase},
	    {2 | 4 | 256, ImGuiInputTextFlags_CharsHexadecimal | ImGuiInputTextFlags_CharsUppercase},
	    {960, 0},
	    {8192, ImGuiInputTextFlags_AlwaysOverwrite},
	    {16384 | 32768, ImGuiInputTextFlags_ReadOnly | ImGuiInputTextFlags_Password},
	    {1u << 18, 0},
	    {1u << 26, 0},
	    {0xFFFFFFFF, int(0xFFFF & ~960u)},
	};
	for (const auto &[given, library] : text)
		EXPECT_EQ(LibraryTextFlags(given), library) << given;
	EXPECT_EQ(LibrarySliderFlags(1), 0);
	// Any power other than exactly 1 selects the logarithmic curve, including 0, negatives and
	// NaN, which compares unequal to 1.
	for (float power : {2.0f, 0.5f, 0.0f, -1.0f, std::nanf("")})
		EXPECT_EQ(LibrarySliderFlags(power), ImGuiSliderFlags_Logarithmic) << power;
}

} // namespace
} // namespace vx::gui
