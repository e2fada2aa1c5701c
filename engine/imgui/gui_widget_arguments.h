#pragma once

#include <cstdint>

// Widget arguments as the library accepts them. Its checks abort the process, and formats are
// handed to printf: what a script gives is mended here before it reaches the library.
namespace vx::gui {

// The text options the library knows by these bits, minus the callback requests (no callback is
// ever given). Higher bits are the library's newer or internal ones, some of which it aborts on.
int LibraryTextFlags(uint32_t flags);

// The format shown for a decimal precision: "%.3f" for -1, otherwise "%.<n>f" with n taken
// between 0 and 15.
const char *PrecisionFormat(int decimal_precision);

// The format when it holds exactly one conversion of the slider's kind ("%%" aside), else the
// default: f, e or g for floats; d for ints, where the whole format "%.0f" means "%d". Flags,
// a width and a precision of at most two digits each are allowed; length modifiers, '*' and
// anything else are not.
const char *FloatSliderFormat(const char *format);
const char *IntSliderFormat(const char *format);

// Limits within half the type's range, which the library's arithmetic needs; NaN counts as 0.
float SliderLimit(float limit);
int SliderLimit(int limit);

// A plot's width or height within 2^24 pixels, 0 (the library's choice) for NaN: the library
// counts a plot's columns in an int, and a line plot sized past it would draw without end.
float PlotSize(float size);

// Whether a font scale is finite and above 0, as the library needs it; false with an error line
// naming the call otherwise.
bool IsUsableScale(float scale, const char *call);

// The slider option for a power: linear for 1, logarithmic for any other.
int LibrarySliderFlags(float power);

} // namespace vx::gui
