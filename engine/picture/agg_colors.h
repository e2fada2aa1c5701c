#pragma once

// AGG's colour types, included before any other AGG header. AGG defines the tables of its sRGB
// conversions as static members of a class template, so every file that includes its colour
// types instantiates them and every program fills them before main (1,024 calls of pow). The
// engine converts no colour through sRGB: the specialisations declared here are never defined, so
// the tables are not in the program, and code that came to use them would fail to link.

#include <agg_basics.h>
#include <agg_gamma_lut.h>

namespace agg {
template <> sRGB_lut<int8u> sRGB_conv_base<int8u>::lut;
template <> sRGB_lut<int16u> sRGB_conv_base<int16u>::lut;
template <> sRGB_lut<float> sRGB_conv_base<float>::lut;
} // namespace agg

#include <agg_color_gray.h>
#include <agg_color_rgba.h>
