/*
 * Turns callers' arguments into values the library can take, mostly by replacing or clamping them
 * rather than failing. Slider formats pass through a small printf parser, OnlyConversion, and fall
 * back to a default; limits and plot sizes are clamped, with NaN handled first. Only IsUsableScale
 * refuses a value and logs it.
 */
#include "engine/imgui/gui_widget_arguments.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"

#include <imgui.h>

#include <cfloat>
#include <climits>
#include <cmath>

namespace vx::gui {
namespace {

constexpr uint32_t kKnownTextFlags = 0xFFFF;
constexpr uint32_t kCallbackTextFlags = 64 | 128 | 256 | 512;

constexpr char kFloatDefault[] = "%.3f";
constexpr char kIntDefault[] = "%d";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips at most two digits; false when a third follows.
bool SkipDigits(const char *&at) {
	for (int n = 0; IsDigit(*at); ++n, ++at)
		if (n == 2)
			return false;
	return true;
}

// The conversion letter of the only conversion in the format; 0 for none, more than one, or one
// the check does not know.
char OnlyConversion(const char *format) {
	// For example "%5.2f m" gives 'f', "%d/%d" gives 0 at the second conversion, and "%ld" gives
	// 'l', which no slider accepts.
	char found = 0;
	for (const char *at = format; *at; ++at) {
		if (*at != '%')
			continue;
		++at;
		if (*at == '%')
			continue;
		if (found)
			return 0;
		while (*at == '-' || *at == '+' || *at == ' ' || *at == '#' || *at == '0')
			++at;
		if (!SkipDigits(at))
			return 0;
		if (*at == '.') {
			++at;
			if (!SkipDigits(at))
				return 0;
		}
		found = *at;
		// A format ending in a lone '%' stops here; going on would step the loop past the
		// terminator.
		if (!found)
			return 0;
	}
	return found;
}

} // namespace

// Flags 0x10041 become 1: bit 16 lies above the mask and 64 is a callback request.
int LibraryTextFlags(uint32_t flags) { return int(flags & kKnownTextFlags & ~kCallbackTextFlags); }

const char *PrecisionFormat(int decimal_precision) {
	static const char *const formats[] = {"%.0f", "%.1f", "%.2f",  "%.3f",  "%.4f",  "%.5f",  "%.6f",  "%.7f",
	                                      "%.8f", "%.9f", "%.10f", "%.11f", "%.12f", "%.13f", "%.14f", "%.15f"};
	if (decimal_precision == -1)
		return kFloatDefault;
	return formats[decimal_precision < 0 ? 0 : decimal_precision > 15 ? 15 : decimal_precision];
}

const char *FloatSliderFormat(const char *format) {
	if (!format)
		return kFloatDefault;
	const char conversion = OnlyConversion(format);
	// An accepted format is returned as the caller's own pointer, so that string must outlive the
	// use of the result.
	return conversion == 'f' || conversion == 'e' || conversion == 'g' ? format : kFloatDefault;
}

const char *IntSliderFormat(const char *format) {
	if (!format)
		return kIntDefault;
	const char conversion = OnlyConversion(format);
	return conversion == 'd' ? format : kIntDefault;
}

float SliderLimit(float limit) {
	// NaN fails both comparisons below and would pass through unclamped, so it is caught first.
	if (std::isnan(limit))
		return 0;
	return limit < -FLT_MAX / 2 ? -FLT_MAX / 2 : limit > FLT_MAX / 2 ? FLT_MAX / 2 : limit;
}

// INT_MIN becomes -1073741823, so the distance between two limits is at most 2147483646 and fits
// an int.
int SliderLimit(int limit) { return limit < -INT_MAX / 2 ? -INT_MAX / 2 : limit > INT_MAX / 2 ? INT_MAX / 2 : limit; }

float PlotSize(float size) {
	constexpr float kLargest = 16777216;
	if (std::isnan(size))
		return 0;
	return size < -kLargest ? -kLargest : size > kLargest ? kLargest : size;
}

bool IsUsableScale(float scale, const char *call) {
	if (std::isfinite(scale) && scale > 0)
		return true;
	error(format("GUI: %1 refused, a scale must be finite and above 0").arg(call).c_str());
	return false;
}

int LibrarySliderFlags(float power) { return power == 1 ? 0 : int(ImGuiSliderFlags_Logarithmic); }

} // namespace vx::gui
